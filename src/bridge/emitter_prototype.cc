/*
 * Keeps one event-emitter prototype per isolate and exposes a module function through which
 * scripts store it. `StoreEmitterPrototype` creates the isolate's slot on first use, and
 * `LoadEmitterPrototype` requires that a store has happened before it. Each slot watches its
 * isolate and is removed from the shared map when the isolate is disposed.
 */
#include "src/bridge/emitter_prototype.h"

#include <v8-persistent-handle.h>

#include <map>
#include <memory>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/no_destructor.h"
#include "platform/gin/arguments.h"
#include "platform/gin/converter.h"
#include "platform/gin/per_isolate_data.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"

namespace vireo {

namespace {

// Declared ahead because the map's type names the class, while the class erases itself through the
// map.
class PrototypeSlot;

// Slots by isolate; touched only on each isolate's own thread, and a
// process runs its isolates on its main thread.
std::map<v8::Isolate*, std::unique_ptr<PrototypeSlot>>& Slots() {
  // `NoDestructor` keeps the map from being destroyed at process exit, so remaining slots are not
  // torn down by static destruction.
  static base::NoDestructor<
      std::map<v8::Isolate*, std::unique_ptr<PrototypeSlot>>>
      slots;
  return *slots;
}

// The stored prototype of one isolate; removes itself when the isolate goes.
class PrototypeSlot : public gin::IsolateDisposeObserver {
 public:
  explicit PrototypeSlot(v8::Isolate* isolate) : isolate_(isolate) {
    // Gin's data for the isolate must exist before the first store, as the slot registers there
    // for the dispose calls that clean it up.
    gin::PerIsolateData* data = gin::PerIsolateData::From(isolate);
    CHECK(data);
    data->AddDisposeObserver(this);
  }
  ~PrototypeSlot() override = default;

  v8::Global<v8::Object>& prototype() { return prototype_; }

  // The handle is released while the isolate still exists; the slot itself goes in the later call,
  // when its handle is already empty.
  void OnIsolateWillDispose() override { prototype_.Reset(); }
  void OnIsolateDisposed() override {
    // Deletes this object.
    Slots().erase(isolate_);
  }

 private:
  v8::Isolate* const isolate_;
  v8::Global<v8::Object> prototype_;
};

// The exported store: one object argument, else the bad-argument error.
void StoreEmitterPrototypeFromScript(gin::Arguments* args) {
  v8::Local<v8::Object> prototype;
  if (!args->GetNext(&prototype)) {
    args->ThrowError();
    return;
  }
  // Leaving this scope runs no queued microtasks, so storing the prototype does not set off
  // promise callbacks.
  v8::MicrotasksScope microtasks(args->isolate(),
                                 v8::MicrotasksScope::kDoNotRunMicrotasks);
  StoreEmitterPrototype(args->isolate(), &prototype);
}

void FillEventEmitterExports(v8::Isolate* isolate,
                             v8::Local<v8::Context> context,
                             v8::Local<v8::Object> exports) {
  v8::Local<v8::Function> store = CreateFunctionFromNativeCallback(
      isolate, base::BindRepeating(&StoreEmitterPrototypeFromScript));
  CHECK(exports
            ->Set(context,
                  gin::StringToSymbol(isolate, kSetEmitterPrototypeFunction),
                  store)
            .FromMaybe(false));
}

// Has static storage because registration hands over its address.
node::node_module g_event_emitter_module = VIREO_MODULE_BINDING_RECORD(
    kEventEmitterModuleName,
    InitializeModuleBinding<&FillEventEmitterExports>);

}  // namespace

void InitializeEventEmitterBinding(v8::Local<v8::Object> exports,
                                   v8::Local<v8::Value> module,
                                   v8::Local<v8::Context> context,
                                   void* priv) {
  InitializeModuleBinding<&FillEventEmitterExports>(exports, module, context,
                                                    priv);
}

void RegisterEventEmitterModule() {
  RegisterModuleBinding(&g_event_emitter_module);
}

void StoreEmitterPrototype(v8::Isolate* isolate,
                           const v8::Local<v8::Object>* prototype) {
  std::unique_ptr<PrototypeSlot>& slot = Slots()[isolate];
  // A later store reuses the slot, so the isolate keeps a single dispose observer however often
  // the prototype is replaced.
  if (!slot) {
    slot = std::make_unique<PrototypeSlot>(isolate);
  }
  // Clearing first means a null `prototype` leaves the slot in place but empty, which the load
  // treats like no store at all.
  slot->prototype().Reset();
  if (prototype) {
    slot->prototype().Reset(isolate, *prototype);
  }
}

v8::Local<v8::Object> LoadEmitterPrototype(v8::Isolate* isolate) {
  // Uses `find` because `operator[]` would insert a null slot for an unknown isolate.
  auto it = Slots().find(isolate);
  CHECK(it != Slots().end() && !it->second->prototype().IsEmpty())
      << "the event-emitter prototype was never stored";
  return it->second->prototype().Get(isolate);
}

}  // namespace vireo
