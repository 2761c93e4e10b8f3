#ifndef SRC_BRIDGE_MODULE_BINDING_H_
#define SRC_BRIDGE_MODULE_BINDING_H_

#include <node.h>
#include <v8-context.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-template.h>

#include <string_view>

#include "platform/base/functional/callback.h"
#include "platform/gin/converter.h"
#include "platform/gin/object_template_builder.h"
#include "platform/gin/wrapper_info.h"
#include "src/bridge/method_binding.h"

namespace vireo {

// Native modules are Node.js linked bindings: a script reaches one as
// `process._linkedBinding(name)`. A module defines one static record and
// registers it once per process, before Node.js is initialised:
//
//   void FillExports(v8::Isolate* isolate, v8::Local<v8::Context> context,
//                    v8::Local<v8::Object> exports) {
//     SetExportMethod(isolate, exports, "beep", &Beep);
//   }
//   node::node_module g_record = VIREO_MODULE_BINDING_RECORD(
//       "shell", InitializeModuleBinding<&FillExports>);
//   ...
//   RegisterModuleBinding(&g_record);
#define VIREO_MODULE_BINDING_RECORD(name, initializer)                  \
  node::node_module {                                                   \
    NODE_MODULE_VERSION, node::ModuleFlags::kLinked, nullptr, __FILE__, \
        nullptr, (initializer), (name), nullptr, nullptr                \
  }

// Links `record` (static, never freed) into Node.js's linked bindings. Must
// run before Node.js is initialised: later records are not found.
void RegisterModuleBinding(node::node_module* record);
// The record registered under `name`; null for none. For contexts without
// a Node environment, which load native modules themselves.
node::node_module* FindModuleBinding(std::string_view name);

using ModuleExportsFiller = void (*)(v8::Isolate* isolate,
                                     v8::Local<v8::Context> context,
                                     v8::Local<v8::Object> exports);

// The exports initialiser of a module, in Node.js's form, around `Fill`.
template <ModuleExportsFiller Fill>
void InitializeModuleBinding(v8::Local<v8::Object> exports,
                             v8::Local<v8::Value> /*module*/,
                             v8::Local<v8::Context> context,
                             void* /*priv*/) {
  Fill(context->GetIsolate(), context, exports);
}

// Sets `name` on `object` (an ordinary property) to a function that runs
// `function` with its parameters converted from the call's arguments, in the
// current context; for example
// `SetExportMethod(isolate, process, "crash", &CrashNow)`. False when the
// property could not be set (an exception is then pending).
template <typename R, typename... Args>
bool SetExportMethod(v8::Isolate* isolate,
                     v8::Local<v8::Object> object,
                     std::string_view name,
                     base::RepeatingCallback<R(Args...)> callback) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Function> function;
  if (!CreateMethodTemplate(isolate, std::move(callback))
           ->GetFunction(context)
           .ToLocal(&function)) {
    return false;
  }
  return object->Set(context, gin::StringToSymbol(isolate, name), function)
      .FromMaybe(false);
}

template <typename R, typename... Args>
bool SetExportMethod(v8::Isolate* isolate,
                     v8::Local<v8::Object> object,
                     std::string_view name,
                     R (*function)(Args...)) {
  return SetExportMethod(isolate, object, name, base::BindRepeating(function));
}

// The function template, one per isolate, whose function's prototype object
// inherits the stored event-emitter prototype (`LoadEmitterPrototype`).
// Emitting classes make it the parent of their templates. Needs a current
// context; stops the process when no prototype was stored.
v8::Local<v8::FunctionTemplate> GetEmitterBaseTemplate(v8::Isolate* isolate);

// The object-template builder of a singleton class whose objects emit
// events: its constructor template (cached per isolate under `info`, class
// name `type_name`, a static text) inherits the emitter base, and its
// instance template has two internal fields. For `MakeTemplateBuilder`.
gin::ObjectTemplateBuilder BuildObjectTemplate(v8::Isolate* isolate,
                                               const gin::WrapperInfo* info,
                                               const char* type_name);

// What `GetConstructorFunction` needs to make a constructible class.
struct ConstructorClass {
  const gin::WrapperInfo* info;  // Cache key.
  const char* class_name;        // A static text.
  // Runs for `new`; typically makes the native object and calls
  // `BindToConstructorReceiver`. Null: the constructor does nothing.
  NativeFunctionCallback constructor;
  // Adds the methods and properties to the prototype template.
  void (*fill_prototype_template)(v8::Isolate* isolate,
                                  v8::Local<v8::ObjectTemplate> prototype);
  // 1 for `ConstructibleObjectBase` classes, 2 for `WrappedObjectBase` ones.
  int internal_field_count = 1;
  // Whether the prototype gets the destroy and is-destroyed methods.
  bool destroy_methods = false;
};

// The class's constructor function in `context`, from a function template
// made on first use per isolate (inheriting the emitter base) and cached
// under `cls.info`. For two-field classes the instance template is cached
// there too, so that `WrappedObjectBase::EnsureWrapper` instantiates it.
// Empty on failure.
v8::Local<v8::Function> GetConstructorFunction(v8::Isolate* isolate,
                                               v8::Local<v8::Context> context,
                                               const ConstructorClass& cls);

}  // namespace vireo

#endif  // SRC_BRIDGE_MODULE_BINDING_H_
