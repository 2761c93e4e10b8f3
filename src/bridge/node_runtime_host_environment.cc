// Creation, set-up and boot of a host's Node environment.

#include <v8-array-buffer.h>
#include <v8-container.h>
#include <v8-function.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-template.h>

#include <string_view>
#include <utility>

#include "platform/base/base_paths.h"
#include "platform/base/check.h"
#include "platform/base/files/file_path.h"
#include "platform/base/functional/bind.h"
#include "platform/base/path_service.h"
#include "platform/content/public/common/content_paths.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/node_arguments.h"
#include "src/bridge/node_helpers.h"
#include "src/bridge/node_names.h"
#include "src/bridge/node_runtime_host.h"
#include "src/bridge/process_type_flags.h"
#include "src/bridge/script_bundles.h"
#include "src/common/build_flags.h"
#include "src/common/env_vars.h"
#include "src/common/product_info.h"

namespace vireo {

namespace {

// The context's embedder-data slot that holds Node's isolate data.
constexpr int kIsolateDataEmbedderSlot = 5;

// What an environment needs freed with it; owned by its deleter.
struct EnvironmentState {
  // Not owned. It must still be alive when the last owner lets go, because the deleter opens a
  // handle scope on it.
  v8::Isolate* isolate;
  // Owned here, and freed only after the environment that was created from it.
  node::IsolateData* isolate_data;
  // A strong handle: it keeps the context from being collected until the deleter resets it.
  v8::Global<v8::Context> context;
  // Native sides of the process functions; freed after the environment.
  std::vector<std::unique_ptr<base::RepeatingClosure>> functions;
};

// Copyable, as `std::shared_ptr` wants; the state goes with the call.
struct EnvironmentDeleter {
  // A raw pointer, so copies of the deleter all name the same state. `GetState` reads it through
  // the shared pointer while the environment lives.
  EnvironmentState* state;

  // Tears down in the reverse order of `SetUpEnvironment`: first the context's link to the isolate
  // data, then the environment, then the isolate data it was built on, and last the state itself.
  void operator()(node::Environment* environment) const {
    v8::Isolate* isolate = state->isolate;
    {
      // `Get` makes a local handle, which needs a scope. The inner block closes that scope before
      // the environment is freed.
      v8::HandleScope handle_scope(isolate);
      // Undoes the slot written in `SetUpEnvironment`. The context can outlive this call if
      // something else holds it, and would otherwise keep a pointer to freed isolate data.
      state->context.Get(isolate)->SetAlignedPointerInEmbedderData(
          kIsolateDataEmbedderSlot, nullptr);
    }
    state->context.Reset();
    node::FreeEnvironment(environment);
    node::FreeIsolateData(state->isolate_data);
    // Also frees the closures in `functions`. The process functions hold raw pointers to them, so
    // this has to stay after the environment is gone.
    delete state;
  }
};

// Finds the state through the deleter stored in the shared pointer, so no separate table of
// environments is needed. `std::get_deleter` gives null for an empty pointer or one built with
// another deleter, and the check then stops the process.
EnvironmentState* GetState(const SharedNodeEnvironment& environment) {
  EnvironmentDeleter* deleter =
      std::get_deleter<EnvironmentDeleter>(environment);
  CHECK(deleter) << "not an environment of a Node runtime host";
  return deleter->state;
}

// The same name goes into the bootstrap argument and the process object's type property, and
// `BootstrapBundleFor` later compares that property with these constants. A new kind therefore
// needs a case here and, unless the browser's bundle suits it, a branch there.
const char* ProcessTypeName(NodeRuntimeKind kind) {
  switch (kind) {
    case NodeRuntimeKind::kBrowser:
      return kBrowserProcessTypeName;
    case NodeRuntimeKind::kRenderer:
      return kRendererProcessTypeName;
    case NodeRuntimeKind::kUtility:
      return kUtilityProcessTypeName;
    case NodeRuntimeKind::kWorker:
      return kWorkerProcessTypeName;
  }
  NOTREACHED();
  return "";
}

// Only for texts of this host: no script can make them fail.
v8::Local<v8::String> NewString(v8::Isolate* isolate, std::string_view text) {
  // The length is passed explicitly, so `text` needs no terminating null. `ToLocalChecked` ends
  // the process if V8 cannot make the string.
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// Defines an own property directly, without running setters. `v8::ReadOnly` blocks assignment but
// leaves the property enumerable and configurable, so defining the same key again still succeeds.
// Returns false both when V8 refuses and when an exception is pending.
bool DefineReadOnlyStringProperty(v8::Local<v8::Context> context,
                                  v8::Local<v8::Object> object,
                                  std::string_view key,
                                  std::string_view text) {
  v8::Isolate* isolate = context->GetIsolate();
  return object
      ->DefineOwnProperty(context, NewString(isolate, key),
                          NewString(isolate, text), v8::ReadOnly)
      .FromMaybe(false);
}

// The shared native entry of the functions made by `SetFunctionProperty`: the external in the
// function's data points to the closure to run. Script arguments are ignored and the script gets
// undefined back.
void RunClosure(const v8::FunctionCallbackInfo<v8::Value>& info) {
  static_cast<base::RepeatingClosure*>(info.Data().As<v8::External>()->Value())
      ->Run();
}

// Sets `object[key]` to a function that runs `callback`, which `state`
// keeps for the environment's life.
bool SetFunctionProperty(EnvironmentState* state,
                         v8::Local<v8::Context> context,
                         v8::Local<v8::Object> object,
                         std::string_view key,
                         base::RepeatingClosure callback) {
  v8::Isolate* isolate = context->GetIsolate();
  // Allocated on its own, so its address stays the same when the `functions` vector grows and
  // moves its elements.
  auto native = std::make_unique<base::RepeatingClosure>(std::move(callback));
  v8::Local<v8::FunctionTemplate> templ = v8::FunctionTemplate::New(
      isolate, &RunClosure, v8::External::New(isolate, native.get()));
  // Moving the owner does not move the closure, so the pointer already given to the external stays
  // good. Storing it before the function is made means the template never refers to a freed
  // closure, even if a later step fails.
  state->functions.push_back(std::move(native));
  v8::Local<v8::Function> function;
  return templ->GetFunction(context).ToLocal(&function) &&
         object->Set(context, NewString(isolate, key), function)
             .FromMaybe(false);
}

// Where the browser's bootstrap bundle may find the application.
void SetAppSearchPaths(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  const bool archive_only = BuildFlagRequiresAppArchive();
  // With `archive_only` false the array holds three names, in the order archive, folder, bundled
  // archive; with it true, just the first.
  std::vector<v8::Local<v8::Value>> names = {
      NewString(isolate, kAppArchiveName)};
  if (!archive_only) {
    names.push_back(NewString(isolate, kAppFolderName));
    names.push_back(NewString(isolate, kBundledAppArchiveName));
  }
  v8::Local<v8::Object> global = context->Global();
  // Private properties do not show up in script's normal property access or enumeration. `ForApi`
  // returns the same private symbol for the same name across the isolate, so other native code can
  // read the value by using that name.
  CHECK(global
            ->SetPrivate(
                context,
                v8::Private::ForApi(
                    isolate, NewString(isolate, kAppSearchPathsPrivateName)),
                v8::Array::New(isolate, names.data(), names.size()))
            .FromMaybe(false));
  // Stored on its own as a boolean, so a reader need not infer the rule from the length of the
  // name list.
  CHECK(
      global
          ->SetPrivate(
              context,
              v8::Private::ForApi(
                  isolate, NewString(isolate, kAppArchiveRequiredPrivateName)),
              v8::Boolean::New(isolate, archive_only))
          .FromMaybe(false));
}

// Lets the bootstrap bundle start forked children in script-runtime mode,
// when the build has it.
void SetForkedModeVariable(v8::Local<v8::Context> context) {
  // The private property is then left unset, which a reader sees as undefined.
  if (!BuildFlagAllowsNodeMode()) {
    return;
  }
  v8::Isolate* isolate = context->GetIsolate();
  // Stores the text of the constant itself; no environment variable is read or changed here.
  CHECK(
      context->Global()
          ->SetPrivate(
              context,
              v8::Private::ForApi(
                  isolate, NewString(isolate, kForkedModeVariablePrivateName)),
              NewString(isolate, kNodeModeVariable))
          .FromMaybe(false));
}

// The runtime's paths and versions on `process`, read-only.
void AddProcessProperties(v8::Local<v8::Context> context,
                          v8::Local<v8::Object> process) {
  v8::Isolate* isolate = context->GetIsolate();
  base::FilePath assets;
  base::PathService::Get(base::DIR_ASSETS, &assets);
  base::FilePath helper;
  base::PathService::Get(content::CHILD_PROCESS_EXE, &helper);
  // The results of these definitions are dropped, so a refusal does not stop the boot. The process
  // type is treated differently: `SetUpEnvironment` checks it, because the choice of bundle
  // depends on it.
  DefineReadOnlyStringProperty(context, process, kResourcesPathProperty,
                               assets.Append(kResourcesDirectoryName).value());
  DefineReadOnlyStringProperty(context, process, kHelperExecPathProperty,
                               helper.value());

  v8::Local<v8::Value> versions;
  // If `versions` cannot be read or is not an object, both entries are left out and the paths
  // above stay.
  if (process->Get(context, NewString(isolate, kProcessVersionsProperty))
          .ToLocal(&versions) &&
      versions->IsObject()) {
    DefineReadOnlyStringProperty(context, versions.As<v8::Object>(),
                                 kRuntimeVersionKey, kProductVersion);
    DefineReadOnlyStringProperty(context, versions.As<v8::Object>(),
                                 kEngineVersionKey, kEngineVersionText);
  }
}

node::IsolateSettings IsolateSettingsFor(NodeRuntimeKind kind,
                                         v8::Isolate* isolate) {
  // These two kinds run Node.js in an isolate that the page's engine set up, so the settings must
  // leave that engine's handlers in place.
  const bool shares_engine_isolate =
      kind == NodeRuntimeKind::kRenderer || kind == NodeRuntimeKind::kWorker;
  node::IsolateSettings settings;
  if (shares_engine_isolate) {
    // The page's engine keeps its own message, rejection and stack-trace
    // handling.
    settings.flags = node::DETAILED_SOURCE_POSITIONS_FOR_PROFILING |
                     node::SHOULD_NOT_SET_PROMISE_REJECTION_CALLBACK |
                     node::SHOULD_NOT_SET_PREPARE_STACK_TRACE_CALLBACK;
    // Node.js applies this policy to the isolate, so handing back the current one leaves the
    // engine's microtask timing unchanged.
    settings.policy = isolate->GetMicrotasksPolicy();
  } else {
    settings.flags = node::MESSAGE_LISTENER_WITH_ERROR_LEVEL |
                     node::DETAILED_SOURCE_POSITIONS_FOR_PROFILING;
    // Microtasks then run only when something asks for a checkpoint, not automatically when the
    // call depth returns to zero.
    settings.policy = v8::MicrotasksPolicy::kExplicit;
  }
  if (kind != NodeRuntimeKind::kUtility) {
    // An uncaught exception is reported, never an abort.
    settings.should_abort_on_uncaught_exception_callback = [](v8::Isolate*) {
      return false;
    };
  }
  settings.fatal_error_callback = &NodeRuntimeHost::OnFatalError;
  settings.allow_wasm_code_generation_callback =
      &NodeRuntimeHost::WasmCodegenPolicy;
  return settings;
}

// The bootstrap bundle of an environment, chosen by the kind its process
// object names (the browser's when it names none).
std::string_view BootstrapBundleFor(v8::Local<v8::Context> context,
                                    v8::Local<v8::Object> process) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> type;
  // `SetUpEnvironment` defined this property before the boot. A failed read and a value that is
  // not a string are handled alike.
  if (!process->Get(context, NewString(isolate, kProcessTypeProperty))
           .ToLocal(&type) ||
      !type->IsString()) {
    return kBrowserBundleId;
  }
  // Owns the UTF-8 bytes that `name` views, so it must live until the last comparison.
  v8::String::Utf8Value text(isolate, type);
  const std::string_view name(*text, text.length());
  if (name == kRendererProcessTypeName) {
    return kRendererBundleId;
  }
  if (name == kWorkerProcessTypeName) {
    return kWorkerBundleId;
  }
  if (name == kUtilityProcessTypeName) {
    return kUtilityBundleId;
  }
  // Reached for the browser's own name and also for a name that matches none of the above.
  return kBrowserBundleId;
}

}  // namespace

// Stops the process, through `GetState`, when given an empty pointer or an environment from
// elsewhere.
v8::Isolate* GetEnvironmentIsolate(const SharedNodeEnvironment& environment) {
  return GetState(environment)->isolate;
}

v8::Local<v8::Context> GetEnvironmentContext(
    const SharedNodeEnvironment& environment) {
  EnvironmentState* state = GetState(environment);
  // Makes a new local handle in the caller's current handle scope; it is valid only as long as
  // that scope.
  return state->context.Get(state->isolate);
}

SharedNodeEnvironment NodeRuntimeHost::SetUpEnvironment(
    v8::Isolate* isolate,
    v8::Local<v8::Context> context,
    node::MultiIsolatePlatform* platform,
    size_t young_generation_limit,
    std::vector<std::string>& args,
    const std::vector<std::string>& exec_args,
    base::RepeatingClosure main_script_done) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  const std::string type = ProcessTypeName(kind_);
  if (kind_ == NodeRuntimeKind::kBrowser) {
    // Both calls write to the context's global before the environment exists, so the values are in
    // place when the bootstrap bundle runs.
    SetAppSearchPaths(context);
    SetForkedModeVariable(context);
  }
  // Changes the caller's vector. For example, {"app", "x"} becomes {"app", bootstrap argument,
  // "x"}, which keeps the program name first; an empty vector gets the argument at index 0.
  // Reusing one vector for two environments would leave two such arguments in it.
  args.insert(args.begin() + (args.empty() ? 0 : 1),
              kBootstrapArgumentPrefix + type + kBootstrapArgumentSuffix);

  // Ties the environment to this host's loop, the one its turns run. The null argument means that
  // no array buffer allocator is handed to Node.js.
  node::IsolateData* isolate_data =
      node::CreateIsolateData(isolate, loop_, platform, nullptr);
  // Node 18's isolate data has no young-generation limit of its own; the
  // isolate keeps the one it was created with.
  (void)young_generation_limit;
  context->SetAlignedPointerInEmbedderData(kIsolateDataEmbedderSlot,
                                           isolate_data);
  const InspectorArguments inspector = BuildFlagAllowsNodeInspectArguments()
                                           ? InspectorArguments::kAllowed
                                           : InspectorArguments::kRefused;
  node::Environment* environment = CreateNodeEnvironmentChecked(
      isolate, isolate_data, context, args, exec_args,
      EnvironmentFlagsFor(kind_, inspector), type);
  // Every later step, and every owner, needs the environment.
  CHECK(environment) << "Node.js could not create the " << type
                     << " environment";

  node::SetIsolateUpForNode(isolate, IsolateSettingsFor(kind_, isolate));
  // Node's settings take no out-of-memory callback.
  isolate->SetOOMErrorHandler(&NodeRuntimeHost::OnOutOfMemory);

  // Takes over the isolate data. `functions` starts empty and is filled below, once the process
  // object is at hand.
  auto* state = new EnvironmentState{isolate, isolate_data, {}, {}};
  state->context.Reset(isolate, context);
  // From here the last owner frees everything through the deleter. A failed check below ends the
  // process, so no half-built environment is returned.
  SharedNodeEnvironment shared(environment, EnvironmentDeleter{state});

  v8::Local<v8::Value> process_value;
  CHECK(context->Global()
            ->Get(context, NewString(isolate, "process"))
            .ToLocal(&process_value) &&
        process_value->IsObject());
  v8::Local<v8::Object> process = process_value.As<v8::Object>();
  // Must be set before the boot, since `BootstrapBundleFor` picks the bundle from it.
  CHECK(DefineReadOnlyStringProperty(context, process, kProcessTypeProperty,
                                     type));
  if (kind_ == NodeRuntimeKind::kBrowser ||
      kind_ == NodeRuntimeKind::kRenderer) {
    // The default holds only a weak pointer, so a script that calls the function after the host is
    // gone does nothing.
    if (!main_script_done) {
      main_script_done = base::BindRepeating(
          &NodeRuntimeHost::SetMainScriptDone, weak_factory_.GetWeakPtr());
    }
    CHECK(SetFunctionProperty(state, context, process, kSetMainLoadedFunction,
                              std::move(main_script_done)));
  }
  return shared;
}

// static
void NodeRuntimeHost::BootEnvironment(
    const SharedNodeEnvironment& environment) {
  v8::Isolate* isolate = GetEnvironmentIsolate(environment);
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = GetEnvironmentContext(environment);
  // Loading runs scripts and the event below calls listeners, so the environment's context is
  // entered for both.
  v8::Context::Scope context_scope(context);
  // A bootstrap failure is logged by the bundle runner; the environment
  // still runs what loaded.
  (void)node::LoadEnvironment(environment.get(),
                              &NodeRuntimeHost::OnEnvironmentBoot);

  v8::Local<v8::Value> process;
  if (!context->Global()
           ->Get(context, NewString(isolate, "process"))
           .ToLocal(&process) ||
      !process->IsObject()) {
    // Without a process object there is nothing to emit the loaded event on.
    return;
  }
  // A listener's throw reaches Node's uncaught-exception handling.
  EmitEventWithArgs(isolate, process.As<v8::Object>(), kEnvironmentLoadedEvent);
}

// static
void NodeRuntimeHost::AddRuntimeProcessProperties(
    v8::Isolate* isolate,
    node::Environment* environment) {
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Guards against a caller that has entered another context, whose process object would otherwise
  // receive the properties.
  CHECK(node::GetCurrentEnvironment(context) == environment);
  v8::Local<v8::Value> process;
  CHECK(context->Global()
            ->Get(context, NewString(isolate, "process"))
            .ToLocal(&process) &&
        process->IsObject());
  AddProcessProperties(context, process.As<v8::Object>());
}

// static
v8::MaybeLocal<v8::Value> NodeRuntimeHost::OnEnvironmentBoot(
    const node::StartExecutionCallbackInfo& info) {
  v8::Local<v8::Object> process = info.process_object;
  v8::Isolate* isolate = process->GetIsolate();
  // Handles made during the boot are dropped on return; only the bundle's result is passed out to
  // the caller's scope.
  v8::EscapableHandleScope handle_scope(isolate);
  // Taken from the process object itself, so the boot does not depend on which context is current.
  v8::Local<v8::Context> context = process->GetCreationContextChecked();

  // Done before the first bundle, so that bundles can read the paths and versions as soon as they
  // start.
  AddProcessProperties(context, process);

  // Names and values are matched by position, so `parameters` and `arguments` must keep the same
  // length and order: two of each for the common bundle, three for the next.
  std::vector<v8::Local<v8::String>> parameters = {
      v8::String::NewFromUtf8Literal(isolate, kBootstrapProcessParameter,
                                     v8::NewStringType::kInternalized),
      v8::String::NewFromUtf8Literal(isolate, kBootstrapRequireParameter,
                                     v8::NewStringType::kInternalized)};
  std::vector<v8::Local<v8::Value>> arguments = {process, info.native_require};
  // The common bundle first (the archive layer every process reads
  // through); what it returns goes to the process's own bundle.
  v8::Local<v8::Value> common;
  if (!RunBootstrapFunction(isolate, context, kCommonBundleId, parameters,
                            arguments)
           .ToLocal(&common)) {
    // The empty result ends the boot here, and the process's own bundle does not run.
    return {};
  }
  parameters.push_back(v8::String::NewFromUtf8Literal(
      isolate, kBootstrapCommonParameter, v8::NewStringType::kInternalized));
  arguments.push_back(common);
  const std::string_view bundle = BootstrapBundleFor(context, process);
  // Placed after the common bundle and before the renderer's own, so that bundle's imports already
  // meet the hand-off.
  if (bundle == kRendererBundleId) {
    AddModuleHandOff(context, info.native_require, process);
  }
  v8::Local<v8::Value> result;
  if (!RunBootstrapFunction(isolate, context, bundle, parameters, arguments)
           .ToLocal(&result)) {
    return {};
  }
  // Moves the handle into the caller's scope; without this it would die with `handle_scope`.
  return handle_scope.Escape(result);
}

}  // namespace vireo
