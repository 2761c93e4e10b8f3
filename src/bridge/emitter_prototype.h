#ifndef SRC_BRIDGE_EMITTER_PROTOTYPE_H_
#define SRC_BRIDGE_EMITTER_PROTOTYPE_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

namespace vireo {

// The script event-emitter prototype that emitting classes inherit, as the
// runtime's scripts handed it over. Kept per isolate (and dropped when the
// isolate goes), on the isolate's thread.

// Replaces the stored prototype; a null `prototype` leaves none.
void StoreEmitterPrototype(v8::Isolate* isolate,
                           const v8::Local<v8::Object>* prototype);

// The stored prototype; stops the process when none was stored.
v8::Local<v8::Object> LoadEmitterPrototype(v8::Isolate* isolate);

// The event-emitter module, through which the runtime's scripts store the
// prototype: its exports hold one function, `setEventEmitterPrototype`
// (object), which stores the object and returns undefined.
inline constexpr char kEventEmitterModuleName[] = "event_emitter";
inline constexpr char kSetEmitterPrototypeFunction[] =
    "setEventEmitterPrototype";
static_assert(sizeof(kSetEmitterPrototypeFunction) - 1 == 24);

void InitializeEventEmitterBinding(v8::Local<v8::Object> exports,
                                   v8::Local<v8::Value> module,
                                   v8::Local<v8::Context> context,
                                   void* priv);
// Links the module into Node.js's bindings; before Node.js starts.
void RegisterEventEmitterModule();

}  // namespace vireo

#endif  // SRC_BRIDGE_EMITTER_PROTOTYPE_H_
