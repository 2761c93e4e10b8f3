/*
 * Publishes one shared event emitter to scripts as a Node.js linked binding. Registration hands
 * over a static module record; when the binding is initialized, the fill callback makes or reuses
 * the singleton and stores its script object on the exports. A file-level pointer tracks the
 * singleton and is cleared by its destructor, so a later request makes a new object.
 */
#include "src/ui/methodless_emitter/methodless_emitter_wrapper.h"

#include <node.h>
#include <v8.h>

#include "platform/base/check.h"
#include "platform/gin/converter.h"
#include "src/bridge/emitter_template_builder.h"
#include "src/bridge/module_binding.h"
#include "src/ui/methodless_emitter/methodless_emitter_names.h"

namespace vireo {
namespace {

namespace names = methodless_emitter_names;

// Read and written without a lock, so creation, lookup and destruction must stay on one thread.
MethodlessEmitterWrapper* g_emitter = nullptr;

void FillMethodlessEmitterExports(v8::Isolate* /*isolate*/,
                                  v8::Local<v8::Context> context,
                                  v8::Local<v8::Object> exports) {
  InitMethodlessEmitterModule(exports, context);
}

// Has static storage because registration passes on its address, not a copy.
node::node_module g_methodless_emitter_module = VIREO_MODULE_BINDING_RECORD(
    names::kModuleName,
    InitializeModuleBinding<&FillMethodlessEmitterExports>);

}  // namespace

void InitMethodlessEmitterModule(v8::Local<v8::Object> exports,
                                 v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> wrapper =
      MethodlessEmitterWrapper::GetOrCreate()->EnsureWrapper(
          isolate, &MethodlessEmitterWrapper::kWrapperInfo);
  // The entry needs a value: without a wrapper it reads as undefined.
  v8::Local<v8::Value> value = wrapper;
  // An empty handle must not be passed to Set, so it is replaced by a real undefined value.
  if (wrapper.IsEmpty()) {
    value = v8::Undefined(isolate);
  }
  // A store that throws gives Nothing, which FromMaybe turns into false, so the process stops
  // rather than run with the export missing.
  CHECK(
      exports
          ->Set(context, gin::StringToSymbol(isolate, names::kExportKey), value)
          .FromMaybe(false));
}

// The same object must go to EnsureWrapper and to the template builder, as its address identifies
// the wrapped type to gin.
gin::WrapperInfo MethodlessEmitterWrapper::kWrapperInfo;

// static
MethodlessEmitterWrapper* MethodlessEmitterWrapper::Get() {
  return g_emitter;
}

// static
MethodlessEmitterWrapper* MethodlessEmitterWrapper::GetOrCreate() {
  if (!g_emitter) {
    g_emitter = new MethodlessEmitterWrapper;
  }
  return g_emitter;
}

MethodlessEmitterWrapper::MethodlessEmitterWrapper() = default;

MethodlessEmitterWrapper::~MethodlessEmitterWrapper() {
  // Clears the pointer only if it refers to this object, so that Get returns null afterwards
  // instead of a dangling address.
  if (g_emitter == this) {
    g_emitter = nullptr;
  }
  // Unsettled promises stay so for scripts.
  pending_promises_.clear();
}

gin::ObjectTemplateBuilder MethodlessEmitterWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  // Only what the emitter prototype gives.
  return MakeEmitterTemplateBuilder(isolate, &kWrapperInfo, names::kTypeName);
}

const char* MethodlessEmitterWrapper::GetTypeName() {
  return names::kTypeName;
}

void RegisterMethodlessEmitterModule() {
  RegisterModuleBinding(&g_methodless_emitter_module);
}

}  // namespace vireo
