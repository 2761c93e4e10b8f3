/*
 * Loads, links and runs ES modules on a worker's thread, over one map from a key (URL and type) to
 * its compiled module. Load fetches a graph depth first and fills the map; Evaluate then has V8
 * link it, and each import V8 asks for is answered from the map alone, so loading must come before
 * linking. RunRoot and Import both run through Evaluate and differ in where a failure goes: to the
 * worker's uncaught-error report, or into a rejected promise. The engine's callbacks are free
 * functions that find the module map through the context's global scope.
 */
#include "platform/blink/renderer/worker_modules.h"

#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-json.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <optional>
#include <utility>

#include "platform/blink/renderer/module_types.h"
#include "platform/blink/renderer/worker_thread.h"

namespace blink {
namespace {

v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

std::string TextOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value text(isolate, value);
  return *text ? std::string(*text, text.length()) : std::string();
}

// Null when the context is not a worker's (a preload realm's is not) or when shutdown has already
// cleared its scope slot; each caller has to handle that.
WorkerModules* ModulesOf(v8::Local<v8::Context> context) {
  WorkerGlobalScope* scope = WorkerGlobalScope::From(context);
  return scope ? scope->modules() : nullptr;
}

// V8 calls this while it links a module. An empty result must leave an exception pending, which is
// why the case without a scope throws before it returns.
v8::MaybeLocal<v8::Module> ResolveCallback(
    v8::Local<v8::Context> context,
    v8::Local<v8::String> specifier,
    v8::Local<v8::FixedArray> import_assertions,
    v8::Local<v8::Module> referrer) {
  WorkerModules* modules = ModulesOf(context);
  if (!modules) {
    v8::Isolate* isolate = context->GetIsolate();
    isolate->ThrowException(
        v8::Exception::TypeError(V8Text(isolate, "The worker is gone")));
    return {};
  }
  return modules->Resolve(context, specifier, import_assertions, referrer);
}

v8::MaybeLocal<v8::Promise> ImportCallback(
    v8::Local<v8::Context> context,
    v8::Local<v8::Data> /*host_defined_options*/,
    v8::Local<v8::Value> resource_name,
    v8::Local<v8::String> specifier,
    v8::Local<v8::FixedArray> import_assertions) {
  v8::Isolate* isolate = context->GetIsolate();
  WorkerModules* modules = ModulesOf(context);
  if (!modules) {
    return RejectedImport(context, "Modules cannot be imported here");
  }
  GURL base(resource_name.IsEmpty() ? std::string()
                                    : TextOf(isolate, resource_name));
  // Code without a URL for a name ("worker-scope.js" is no valid URL) resolves against the
  // worker's own script. From cannot be null here, as ModulesOf already went through it.
  if (!base.is_valid()) {
    base = WorkerGlobalScope::From(context)->params().script_url;
  }
  // V8 passes a dynamic import's assertions as key and value pairs, a static import's as key,
  // value and source position; with_positions tells the two layouts apart.
  return modules->Import(context, base, TextOf(isolate, specifier),
                         AssertedModuleType(context, import_assertions,
                                            /*with_positions=*/false));
}

// `import.meta.resolve(specifier)` of a worker's module.
void ResolveFromMeta(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // The function's data is the module's URL, bound when `import.meta` was set up, so no look into
  // the module map is needed.
  const GURL base(TextOf(isolate, info.Data()));
  const std::string specifier =
      info.Length() > 0 ? TextOf(isolate, info[0]) : "undefined";
  const ImportMap none;
  const ImportMap::Resolution resolution = none.Resolve(specifier, base);
  if (!resolution.url.is_valid()) {
    isolate->ThrowException(
        v8::Exception::TypeError(V8Text(isolate, resolution.error)));
    return;
  }
  info.GetReturnValue().Set(V8Text(isolate, resolution.url.spec()));
}

void InitializeMetaCallback(v8::Local<v8::Context> context,
                            v8::Local<v8::Module> module,
                            v8::Local<v8::Object> meta) {
  WorkerModules* modules = ModulesOf(context);
  const GURL url = modules ? modules->UrlOf(module) : GURL();
  if (!url.is_valid()) {
    return;
  }
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::String> spec = V8Text(isolate, url.spec());
  (void)meta->CreateDataProperty(context, V8Text(isolate, "url"), spec)
      .IsNothing();
  v8::Local<v8::Function> resolve;
  if (v8::Function::New(context, &ResolveFromMeta, spec, 1,
                        v8::ConstructorBehavior::kThrow)
          .ToLocal(&resolve)) {
    (void)meta->CreateDataProperty(context, V8Text(isolate, "resolve"), resolve)
        .IsNothing();
  }
}

// A late rejection of the worker's module evaluation is its uncaught
// error.
void ReportRejection(const v8::FunctionCallbackInfo<v8::Value>& info) {
  WorkerGlobalScope* scope =
      WorkerGlobalScope::From(info.GetIsolate()->GetCurrentContext());
  if (scope && info.Length() > 0) {
    scope->ReportException(info[0]);
  }
}

}  // namespace

WorkerModules::WorkerModules(WorkerGlobalScope* scope) : scope_(scope) {}

WorkerModules::~WorkerModules() = default;

// static
void WorkerModules::InstallCallbacks(v8::Isolate* isolate) {
  isolate->SetHostImportModuleDynamicallyCallback(&ImportCallback);
  isolate->SetHostInitializeImportMetaObjectCallback(&InitializeMetaCallback);
}

// The map is asked before `source`, so a module already loaded keeps its first text. A failure
// leaves this module out of the map, so a later import tries again.
v8::MaybeLocal<v8::Module> WorkerModules::Load(v8::Local<v8::Context> context,
                                               const GURL& url,
                                               const std::string& type,
                                               const std::string* source) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::EscapableHandleScope handle_scope(isolate);
  const std::string key = ModuleMapKey(url, type);
  auto found = modules_.find(key);
  if (found != modules_.end()) {
    return handle_scope.Escape(found->second.Get(isolate));
  }
  // A worker has no style sheets: CSS modules are a page's.
  if (type != kJavaScriptModuleType && type != "json") {
    isolate->ThrowException(v8::Exception::TypeError(
        V8Text(isolate, "\"" + type + "\" is not a valid module type.")));
    return {};
  }
  std::optional<std::string> text;
  std::string mime_type;
  if (source) {
    text = *source;
  } else {
    std::string error;
    // Asking for the MIME type also steers LoadModuleScript to a fetch, even for the worker's own
    // origin, since only a fetch's answer has headers to read it from.
    text = scope_->LoadModuleScript(url, &error,
                                    type == "json" ? &mime_type : nullptr);
    if (text) {
      error = CheckModuleMimeType(url, type, mime_type);
      if (!error.empty()) {
        text.reset();
      }
    }
    if (!text) {
      // A worker being ended is already under a termination that script cannot catch; the
      // TypeError is for a real load failure.
      if (!isolate->IsExecutionTerminating()) {
        isolate->ThrowException(
            v8::Exception::TypeError(V8Text(isolate, error)));
      }
      return {};
    }
  }
  if (type == "json") {
    v8::Local<v8::Value> value;
    if (!v8::JSON::Parse(context, V8Text(isolate, *text)).ToLocal(&value)) {
      return {};
    }
    std::vector<v8::Local<v8::String>> exports = {V8Text(isolate, "default")};
    // V8 hands the evaluation callback just the module, so the parsed value waits in json_values_
    // under the same key until EvaluateJsonModule looks it up.
    v8::Local<v8::Module> module = v8::Module::CreateSyntheticModule(
        isolate, V8Text(isolate, url.spec()), exports,
        &WorkerModules::EvaluateJsonModule);
    json_values_[key].Reset(isolate, value);
    modules_[key].Reset(isolate, module);
    return handle_scope.Escape(module);
  }
  // The module's name is its URL: errors show it, and V8 hands it back to ImportCallback as the
  // base for an `import()` inside this module.
  v8::ScriptOrigin origin(isolate, V8Text(isolate, url.spec()), 0, 0, false, -1,
                          v8::Local<v8::Value>(), false, false,
                          /*is_module=*/true);
  v8::ScriptCompiler::Source compiled(V8Text(isolate, *text), origin);
  v8::Local<v8::Module> module;
  if (!v8::ScriptCompiler::CompileModule(isolate, &compiled).ToLocal(&module)) {
    return {};
  }
  // In the map before its imports load, so that a cycle ends here.
  modules_[key].Reset(isolate, module);
  // Say A imports B and B imports A: loading B finds A in the map already and returns, then A
  // finishes.
  v8::Local<v8::FixedArray> requests = module->GetModuleRequests();
  for (int i = 0; i < requests->Length(); ++i) {
    v8::Local<v8::ModuleRequest> request =
        requests->Get(context, i).As<v8::ModuleRequest>();
    const ImportMap::Resolution resolution =
        no_map_.Resolve(TextOf(isolate, request->GetSpecifier()), url);
    if (!resolution.url.is_valid()) {
      // Taken out again, or a later import would find a module whose imports are not all loaded.
      // The modules below it that did load stay.
      modules_.erase(key);
      isolate->ThrowException(
          v8::Exception::TypeError(V8Text(isolate, resolution.error)));
      return {};
    }
    const std::string import_type = AssertedModuleType(
        context, request->GetImportAssertions(), /*with_positions=*/true);
    if (Load(context, resolution.url, import_type, nullptr).IsEmpty()) {
      modules_.erase(key);
      return {};
    }
  }
  return handle_scope.Escape(module);
}

v8::MaybeLocal<v8::Value> WorkerModules::Evaluate(
    v8::Local<v8::Context> context,
    const GURL& url,
    const std::string& type,
    const std::string* source,
    v8::Local<v8::Module>* module) {
  if (!Load(context, url, type, source).ToLocal(module)) {
    return {};
  }
  // A module linked by an earlier import is past kUninstantiated and goes straight on; V8 does not
  // run its body twice but gives the earlier evaluation's result.
  if ((*module)->GetStatus() == v8::Module::kUninstantiated &&
      !(*module)
           ->InstantiateModule(context, &ResolveCallback)
           .FromMaybe(false)) {
    return {};
  }
  return (*module)->Evaluate(context);
}

// A throw in the module's body does not leave `result` empty: V8 turns it into a rejected promise.
// So loading and linking failures come out of the TryCatch, body failures out of the promise.
void WorkerModules::RunRoot(v8::Local<v8::Context> context,
                            const GURL& url,
                            const std::string& source) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Module> module;
  v8::Local<v8::Value> result;
  if (!Evaluate(context, url, kJavaScriptModuleType, &source, &module)
           .ToLocal(&result)) {
    if (try_catch.HasCaught() && !try_catch.HasTerminated()) {
      scope_->ReportException(try_catch.Exception());
    }
    return;
  }
  if (!result->IsPromise()) {
    return;
  }
  v8::Local<v8::Promise> promise = result.As<v8::Promise>();
  // Already rejected: report now. Pending on a top-level await: the handler below reports if it
  // rejects later. Fulfilled: the handler is attached but does not run.
  if (promise->State() == v8::Promise::kRejected) {
    scope_->ReportException(promise->Result());
    return;
  }
  v8::Local<v8::Function> report;
  if (v8::Function::New(context, &ReportRejection).ToLocal(&report)) {
    (void)promise->Catch(context, report).IsEmpty();
  }
}

// Failures become a rejected promise. Empty comes back when no promise could be made or there is
// no exception to reject with, as in a termination.
v8::MaybeLocal<v8::Promise> WorkerModules::Import(
    v8::Local<v8::Context> context,
    const GURL& base,
    const std::string& specifier,
    const std::string& type) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::EscapableHandleScope handle_scope(isolate);
  v8::Local<v8::Promise::Resolver> resolver;
  if (!v8::Promise::Resolver::New(context).ToLocal(&resolver)) {
    return {};
  }
  const ImportMap::Resolution resolution = no_map_.Resolve(specifier, base);
  if (!resolution.url.is_valid()) {
    (void)resolver
        ->Reject(context,
                 v8::Exception::TypeError(V8Text(isolate, resolution.error)))
        .IsNothing();
    return handle_scope.Escape(resolver->GetPromise());
  }
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Module> module;
  v8::Local<v8::Value> evaluated;
  if (!Evaluate(context, resolution.url, type, nullptr, &module)
           .ToLocal(&evaluated)) {
    if (!try_catch.HasCaught() || try_catch.HasTerminated()) {
      return {};
    }
    (void)resolver->Reject(context, try_catch.Exception()).IsNothing();
    return handle_scope.Escape(resolver->GetPromise());
  }
  // A failed module keeps its exception, so importing it again rejects with the same error.
  if (module->GetStatus() == v8::Module::kErrored) {
    (void)resolver->Reject(context, module->GetException()).IsNothing();
    return handle_scope.Escape(resolver->GetPromise());
  }
  // The namespace once the evaluation (top-level awaits included) settled.
  v8::Local<v8::Function> to_namespace;
  v8::Local<v8::Promise> settled;
  // The evaluation's promise fulfils with undefined, so a function carrying the namespace as its
  // data swaps that in. Then gets no rejection handler, so a later failure passes through
  // `settled` to the caller's promise.
  if (evaluated->IsPromise() &&
      v8::Function::New(
          context,
          [](const v8::FunctionCallbackInfo<v8::Value>& info) {
            info.GetReturnValue().Set(info.Data());
          },
          module->GetModuleNamespace())
          .ToLocal(&to_namespace) &&
      evaluated.As<v8::Promise>()
          ->Then(context, to_namespace)
          .ToLocal(&settled)) {
    (void)resolver->Resolve(context, settled).IsNothing();
  } else {
    (void)resolver->Resolve(context, module->GetModuleNamespace()).IsNothing();
  }
  return handle_scope.Escape(resolver->GetPromise());
}

// Loads nothing: the key is built as Load built it, from the resolved URL and the asserted type,
// so the static imports of a loaded graph are found.
v8::MaybeLocal<v8::Module> WorkerModules::Resolve(
    v8::Local<v8::Context> context,
    v8::Local<v8::String> specifier,
    v8::Local<v8::FixedArray> assertions,
    v8::Local<v8::Module> referrer) {
  v8::Isolate* isolate = context->GetIsolate();
  const std::string text = TextOf(isolate, specifier);
  const GURL target = no_map_.Resolve(text, UrlOf(referrer)).url;
  const std::string type =
      AssertedModuleType(context, assertions, /*with_positions=*/true);
  auto found = target.is_valid() ? modules_.find(ModuleMapKey(target, type))
                                 : modules_.end();
  if (found == modules_.end()) {
    isolate->ThrowException(v8::Exception::TypeError(V8Text(
        isolate, "Failed to resolve module specifier \"" + text + "\"")));
    return {};
  }
  return found->second.Get(isolate);
}

// Compares handles in a walk over the whole map, so its cost grows with the number of modules. It
// relies on a script module's key being readable as its URL.
GURL WorkerModules::UrlOf(v8::Local<v8::Module> module) const {
  v8::Isolate* isolate = scope_->isolate();
  for (const auto& [key, record] : modules_) {
    // Scripts only: a JSON module has no imports and no meta.
    if (record.Get(isolate) == module && !json_values_.count(key)) {
      return GURL(key);
    }
  }
  return GURL();
}

// static
v8::MaybeLocal<v8::Value> WorkerModules::EvaluateJsonModule(
    v8::Local<v8::Context> context,
    v8::Local<v8::Module> module) {
  // The value is found through the key its module has in modules_. V8 expects a promise from this
  // callback, so one is made and resolved at once with undefined.
  v8::Isolate* isolate = context->GetIsolate();
  WorkerModules* modules = ModulesOf(context);
  if (modules) {
    for (const auto& [key, record] : modules->modules_) {
      auto value = modules->json_values_.find(key);
      if (record.Get(isolate) == module &&
          value != modules->json_values_.end()) {
        v8::Local<v8::Promise::Resolver> resolver;
        if (module
                ->SetSyntheticModuleExport(isolate, V8Text(isolate, "default"),
                                           value->second.Get(isolate))
                .IsNothing() ||
            !v8::Promise::Resolver::New(context).ToLocal(&resolver) ||
            resolver->Resolve(context, v8::Undefined(isolate)).IsNothing()) {
          return {};
        }
        return resolver->GetPromise();
      }
    }
  }
  isolate->ThrowException(
      v8::Exception::TypeError(V8Text(isolate, "The worker is gone")));
  return {};
}

}  // namespace blink
