/*
 * Finds which hidden function an accessor has to run for a given receiver, by walking the
 * receiver's prototype chain to the nearest definition of the member's name. Each answer goes into
 * a small table inside the member, keyed by prototype, so that later calls on objects of the same
 * class skip the walk. The member's own function is the fallback throughout.
 */
#include "platform/blink/renderer/accessor_dispatch.h"

#include <v8-context.h>
#include <v8-exception.h>
#include <v8-isolate.h>
#include <v8-primitive.h>

namespace blink {

v8::Local<v8::Function> AccessorFor(DocumentRealm::Member* member,
                                    v8::Local<v8::Object> receiver,
                                    bool setter) {
  v8::Isolate* isolate = receiver->GetIsolate();
  v8::Local<v8::Function> declared = member->hidden.Get(isolate);
  if (member->name.IsEmpty()) {
    return declared;
  }
  v8::Local<v8::Value> prototype = receiver->GetPrototype();
  if (!prototype->IsObject()) {
    return declared;
  }
  // A few classes per member: walks meet texts and elements in turn.
  for (int i = 0; i < DocumentRealm::Member::kDispatchEntries; ++i) {
    // The key is the prototype alone, without `setter`, so one member must be asked for getters
    // only or setters only.
    if (!member->dispatch_prototypes[i].IsEmpty() &&
        member->dispatch_prototypes[i].Get(isolate) == prototype) {
      return member->dispatch_functions[i].Get(isolate);
    }
  }
  v8::Local<v8::Context> realm = member->realm->context();
  v8::Local<v8::String> name = member->name.Get(isolate);
  v8::Local<v8::String> field =
      setter ? v8::String::NewFromUtf8Literal(isolate, "set")
             : v8::String::NewFromUtf8Literal(isolate, "get");
  v8::Local<v8::Function> found = declared;
  // Lookups that throw count as finding nothing, and the exception stays here.
  v8::TryCatch try_catch(isolate);
  for (v8::Local<v8::Value> level = prototype; level->IsObject();
       level = level.As<v8::Object>()->GetPrototype()) {
    v8::Local<v8::Value> descriptor;
    if (!level.As<v8::Object>()
             ->GetOwnPropertyDescriptor(realm, name)
             .ToLocal(&descriptor) ||
        !descriptor->IsObject()) {
      continue;
    }
    v8::Local<v8::Value> function;
    if (descriptor.As<v8::Object>()->Get(realm, field).ToLocal(&function) &&
        function->IsFunction()) {
      found = function.As<v8::Function>();
    }
    // With a data property, or an accessor lacking the wanted half, `found` is still the declared
    // function.
    break;  // The nearest definition decides, an accessor or not.
  }
  // Slots are refilled in turn, so a full table loses its oldest entry.
  const int slot = member->dispatch_next;
  member->dispatch_next = (slot + 1) % DocumentRealm::Member::kDispatchEntries;
  member->dispatch_prototypes[slot].Reset(isolate, prototype.As<v8::Object>());
  member->dispatch_functions[slot].Reset(isolate, found);
  return found;
}

}  // namespace blink
