/*
 * Fills a binding object with functions that load native modules and run script text, and with a
 * small process object. AddPreloadBindingMembers installs the callbacks, which V8 runs later when
 * script calls them. They work in the context that is current at the call; loaded modules are
 * remembered on that context's global, and the one piece of C++ state is the start time that
 * Uptime measures from.
 */
#include "src/renderer/preload_binding.h"

#include <unistd.h>
#include <v8-container.h>
#include <v8-function.h>
#include <v8-primitive.h>
#include <v8-script.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/script_dictionary.h"
#include "src/browser/process_bindings.h"
#include "src/renderer/renderer_names.h"

namespace vireo {
namespace {

// The length is passed along, so the text needs no terminating null. ToLocalChecked ends the
// process if V8 cannot make the string.
v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// ForApi looks the key up by name in a registry of the isolate, so every call with the same name
// gets the same key. That is how a later call finds the cache again.
v8::Local<v8::Private> HiddenKey(v8::Isolate* isolate, const char* name) {
  return v8::Private::ForApi(isolate, V8Text(isolate, name));
}

// Taken during static initialisation, before any script runs. The steady clock keeps uptime from
// jumping when the wall clock is set.
const std::chrono::steady_clock::time_point g_process_start =
    std::chrono::steady_clock::now();

bool IsSandboxedNativeModule(std::string_view name) {
  for (const char* allowed : renderer_names::kSandboxedNativeModules) {
    if (name == allowed) {
      return true;
    }
  }
  return false;
}

// The native module `name`, made once per context and kept in the
// context's hidden cache.
void GetNativeModule(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (info.Length() < 1 || !info[0]->IsString()) {
    JsErrorRaiser(isolate).RaiseTypeError(
        "Error processing argument at index 0, conversion failure from "
        "string");
    return;
  }
  v8::String::Utf8Value text(isolate, info[0]);
  // Built with its length, so a name with an embedded null keeps its tail and fails the allowlist
  // rather than matching by its first part.
  const std::string name(*text, text.length());
  // Tested before the registry, so a module that is registered but not listed gets the same error
  // as one that does not exist.
  if (!IsSandboxedNativeModule(name)) {
    JsErrorRaiser(isolate).RaiseError(renderer_names::kNoSuchModulePrefix +
                                      name);
    return;
  }
  v8::Local<v8::Object> global = context->Global();
  v8::Local<v8::Private> cache_key =
      HiddenKey(isolate, renderer_names::kModuleCacheKey);
  v8::Local<v8::Value> cache;
  // On the first call in a context the private property is undefined, which is not an object, so
  // an empty cache is made and stored.
  if (!global->GetPrivate(context, cache_key).ToLocal(&cache) ||
      !cache->IsObject()) {
    cache = v8::Object::New(isolate);
    if (!global->SetPrivate(context, cache_key, cache).FromMaybe(false)) {
      return;
    }
  }
  v8::Local<v8::Value> cached;
  // A repeated request returns the same exports object, so script sees one identity and one state
  // per module. A miss reads as undefined and falls through.
  if (cache.As<v8::Object>()->Get(context, info[0]).ToLocal(&cached) &&
      cached->IsObject()) {
    info.GetReturnValue().Set(cached);
    return;
  }
  node::node_module* record = FindModuleBinding(name);
  // The module is set up through its context-aware entry point, so one registered without it
  // cannot be loaded here.
  if (!record || !record->nm_context_register_func) {
    JsErrorRaiser(isolate).RaiseError(renderer_names::kNoSuchModulePrefix +
                                      name);
    return;
  }
  v8::Local<v8::Object> exports = v8::Object::New(isolate);
  // The registration fills `exports` in place. Null stands where a module object would go, as
  // there is none here.
  record->nm_context_register_func(exports, v8::Null(isolate), context,
                                   record->nm_priv);
  if (!cache.As<v8::Object>()
           ->Set(context, info[0], exports)
           .FromMaybe(false)) {
    return;
  }
  info.GetReturnValue().Set(exports);
}

// Runs the text as a classic script in the current context and returns its completion value, so "1
// + 2" gives 3.
void CompileAndRunScript(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (info.Length() < 1 || !info[0]->IsString()) {
    JsErrorRaiser(isolate).RaiseTypeError(
        "Error processing argument at index 0, conversion failure from "
        "string");
    return;
  }
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> result;
  // A compile or run error stays pending for the caller.
  if (v8::Script::Compile(context, info[0].As<v8::String>()).ToLocal(&script) &&
      script->Run(context).ToLocal(&result)) {
    info.GetReturnValue().Set(result);
  }
}

void Uptime(const v8::FunctionCallbackInfo<v8::Value>& info) {
  const auto elapsed = std::chrono::steady_clock::now() - g_process_start;
  // A duration<double> counts in seconds with fractions: 1500 ms give 1.5.
  info.GetReturnValue().Set(std::chrono::duration<double>(elapsed).count());
}

}  // namespace

// The caller must have entered `context` and opened a handle scope, because the plain objects made
// here belong to the isolate's current context. The returned process object lets the caller add
// members of its own before the bundle sees it, as RunRealmBootstrap does.
v8::Local<v8::Object> AddPreloadBindingMembers(
    v8::Local<v8::Object> binding,
    v8::Local<v8::Context> context,
    ProcessCpuMetrics* process_metrics) {
  v8::Isolate* isolate = context->GetIsolate();
  auto set = [&](v8::Local<v8::Object> target, const char* key,
                 v8::Local<v8::Value> value) {
    target->Set(context, V8Text(isolate, key), value).FromMaybe(false);
  };
  // Unlike members put in by `set`, these cannot be changed by a plain assignment from script.
  auto read_only = [&](v8::Local<v8::Object> target, const char* key,
                       v8::Local<v8::Value> value) {
    target
        ->DefineOwnProperty(context, V8Text(isolate, key), value, v8::ReadOnly)
        .FromMaybe(false);
  };
  set(binding, renderer_names::kGetNativeModuleMethod,
      v8::Function::New(context, &GetNativeModule).ToLocalChecked());
  set(binding, renderer_names::kCompileAndRunScriptMethod,
      v8::Function::New(context, &CompileAndRunScript).ToLocalChecked());
  v8::Local<v8::Object> process = v8::Object::New(isolate);
  set(binding, renderer_names::kProcessKey, process);

  // The dictionary writes through to `process`, so the shared functions land on the same object as
  // the members set below.
  ScriptDictionary dictionary(isolate, process);
  ProcessBindings::AddProcessFunctions(&dictionary, process_metrics);
  set(process, renderer_names::kUptimeMethod,
      v8::Function::New(context, &Uptime).ToLocalChecked());
  const std::vector<std::string>& argv =
      base::CommandLine::ForCurrentProcess()->argv();
  // A copy of the command line: changes script makes to the array do not reach the process's own
  // arguments.
  v8::Local<v8::Array> args = v8::Array::New(isolate, argv.size());
  for (size_t i = 0; i < argv.size(); ++i) {
    args->Set(context, static_cast<uint32_t>(i), V8Text(isolate, argv[i]))
        .FromMaybe(false);
  }
  set(process, renderer_names::kArgvKey, args);
  read_only(process, renderer_names::kPidKey,
            v8::Integer::New(isolate, static_cast<int32_t>(getpid())));
  read_only(process, renderer_names::kSandboxedKey, v8::True(isolate));
  return process;
}

}  // namespace vireo
