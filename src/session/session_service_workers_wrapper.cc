/*
 * Shows the service workers of a browser context's default storage partition to the script, in
 * both directions. The engine's observer reports come in as callbacks and leave as events on the
 * script object, while script calls are checked, passed to the service worker context and answered
 * with plain objects, worker objects or promises. The version id ties the two together: events
 * carry it, and the lookup methods take it back. Observation lasts from construction to
 * destruction, and answers to a pending start are bound weakly, so they are dropped once this
 * object is gone.
 */
#include "src/session/session_service_workers_wrapper.h"

#include <v8-primitive.h>

#include <string>

#include "platform/base/functional/bind.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/blink/public/common/storage_key/storage_key.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/gin/converter.h"
#include "platform/gin/object_template_builder.h"
#include "platform/network/url/origin.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/converters/value_converters.h"
#include "src/bridge/emit_on_wrapper.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/isolate_host.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/node_helpers.h"
#include "src/session/service_worker_names.h"
#include "src/session/service_worker_version_wrapper.h"

namespace vireo {
namespace {

namespace names = service_worker_names;

// Writes in the isolate's current context. Check() ends the process if the write fails, so this is
// meant for plain objects made just before, where nothing can refuse a property.
void SetKey(v8::Isolate* isolate,
            v8::Local<v8::Object> object,
            std::string_view key,
            v8::Local<v8::Value> value) {
  object
      ->Set(isolate->GetCurrentContext(), gin::StringToV8(isolate, key), value)
      .Check();
}

// Treats the engine's number as an index into kConsoleSources, so the order of that table is part
// of the contract. Numbers outside it get the fallback text: with a table of N entries, 0 to N-1
// are looked up, while -1 and N are not.
const char* ConsoleSourceText(int source) {
  if (source < 0 ||
      source >= static_cast<int>(std::size(names::kConsoleSources))) {
    return names::kOtherConsoleSource;
  }
  return names::kConsoleSources[source];
}

// Shared by GetAllRunningInfo and GetRunningInfo, so both give the same shape. The version id is
// left out because the caller has it already, as the key in the first and as its own argument in
// the second.
v8::Local<v8::Object> ConvertRunningInfoToV8(
    v8::Isolate* isolate,
    const content::ServiceWorkerRunningInfo& info) {
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  SetKey(isolate, object, names::kScriptUrl,
         gin::StringToV8(isolate, info.script_url.spec()));
  SetKey(isolate, object, names::kScope,
         gin::StringToV8(isolate, info.scope.spec()));
  SetKey(isolate, object, names::kRenderProcessIdKey,
         v8::Number::New(isolate, info.render_process_id));
  return object;
}

// A version id as scripts give it: a number.
bool ReadVersionId(gin::Arguments* args, int64_t* version_id) {
  // Peeking checks the type before anything is converted, so a string such as "7" is refused
  // rather than read as a number. The handle is empty when no argument is left. After a false
  // return an exception is pending, and the caller has to return at once without running more
  // script.
  v8::Local<v8::Value> value = args->PeekNext();
  if (value.IsEmpty() || !value->IsNumber() || !args->GetNext(version_id)) {
    args->ThrowError();
    return false;
  }
  return true;
}

// A free function that owns the promise it is given, so the stop's callback does not depend on the
// wrapper still being alive.
void ResolveStopAllPromise(PendingPromise promise) {
  promise.Resolve();
}

}  // namespace

// Passed by address to EnsureWrapper and to the template builder; both have to be given this same
// object.
gin::WrapperInfo SessionServiceWorkersWrapper::kWrapperInfo = {};

// static
SessionServiceWorkersWrapper::Created SessionServiceWorkersWrapper::Create(
    v8::Isolate* isolate,
    content::BrowserContext* browser_context) {
  auto* workers = new SessionServiceWorkersWrapper(browser_context);
  v8::Local<v8::Object> wrapper =
      workers->EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return {};
  }
  return {wrapper, workers};
}

// Both pointers come from the same partition, so a version id reported by the context can be
// looked up against storage_partition_. Registering as an observer comes last, when both members
// are set and a report can be handled.
SessionServiceWorkersWrapper::SessionServiceWorkersWrapper(
    content::BrowserContext* browser_context)
    : service_worker_context_(browser_context->GetDefaultStoragePartition()
                                  ->GetServiceWorkerContext()),
      storage_partition_(browser_context->GetDefaultStoragePartition()) {
  service_worker_context_->AddObserver(this);
}

// Unregisters while the context pointer is still set. Invalidating the weak pointers keeps the
// callbacks of a pending start from running on this object, so a promise still waiting for them is
// never settled from here.
SessionServiceWorkersWrapper::~SessionServiceWorkersWrapper() {
  service_worker_context_->RemoveObserver(this);
  weak_factory_.InvalidateWeakPtrs();
  service_worker_context_ = nullptr;
  storage_partition_ = nullptr;
}

gin::ObjectTemplateBuilder SessionServiceWorkersWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  using Self = SessionServiceWorkersWrapper;
  const MethodBindingOptions options{true, names::kContextClassName};
  return BuildObjectTemplate(isolate, &kWrapperInfo, names::kContextClassName)
      .SetValue(
          names::kGetAllRunning,
          CreateMethodTemplate(isolate, &Self::GetAllRunningInfo, options))
      .SetValue(names::kGetInfoFromVersionId,
                CreateMethodTemplate(isolate, &Self::GetRunningInfoDeprecated,
                                     options))
      .SetValue(names::kGetRunningInfo,
                CreateMethodTemplate(isolate, &Self::GetRunningInfo, options))
      .SetValue(
          names::kGetWorkerFromVersionId,
          CreateMethodTemplate(isolate, &Self::GetWorkerForVersion, options))
      .SetValue(
          names::kFindWorkerFromVersionId,
          CreateMethodTemplate(isolate, &Self::FindWorkerForVersion, options))
      .SetValue(names::kStartWorkerForScope,
                CreateMethodTemplate(isolate, &Self::StartWorker, options))
      .SetValue(names::kStopAllWorkers,
                CreateMethodTemplate(isolate, &Self::StopAllWorkers, options));
}

const char* SessionServiceWorkersWrapper::GetTypeName() {
  return names::kContextClassName;
}

// Used for the console and registration events, which need nothing but a name and a details
// object. Status changes do not come through here, as they enter the wrapper's context themselves.
void SessionServiceWorkersWrapper::EmitCancelable(
    const char* name,
    v8::Local<v8::Object> details) {
  // The prevented flag changes nothing.
  (void)EmitOnWrapper(this, name, details);
}

void SessionServiceWorkersWrapper::OnReportConsoleMessage(
    int64_t version_id,
    const GURL& /*scope*/,
    const content::ConsoleMessage& message) {
  v8::Isolate* isolate = GetMainIsolate();
  // The call comes from the engine and not from a script function, so the handles made below need
  // a scope of their own.
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> details = v8::Object::New(isolate);
  // Scripts have no 64-bit integer in a plain number, so the id becomes a double, which is exact
  // up to 2 to the power of 53.
  SetKey(isolate, details, names::kVersionId,
         v8::Number::New(isolate, static_cast<double>(version_id)));
  SetKey(isolate, details, names::kSourceKey,
         gin::StringToV8(isolate, ConsoleSourceText(message.source)));
  // The level goes out as the engine's number, unlike the source above, which is turned into text.
  SetKey(isolate, details, names::kLevelKey,
         v8::Number::New(isolate, message.level));
  SetKey(isolate, details, names::kMessageKey,
         gin::StringToV8(isolate, base::UTF16ToUTF8(message.message)));
  SetKey(isolate, details, names::kLineNumberKey,
         v8::Number::New(isolate, message.line_number));
  // spec() is meant for valid URLs, so a message without a usable source URL gets an empty string;
  // the key is present either way.
  SetKey(isolate, details, names::kSourceUrlKey,
         gin::StringToV8(isolate, message.source_url.is_valid()
                                      ? message.source_url.spec()
                                      : std::string()));
  EmitCancelable(names::kConsoleMessageEvent, details);
}

// Reports the scope alone, since the engine gives no version id with a completed registration.
void SessionServiceWorkersWrapper::OnRegistrationCompleted(const GURL& scope) {
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> details = v8::Object::New(isolate);
  SetKey(isolate, details, names::kScope,
         gin::StringToV8(isolate, scope.spec()));
  EmitCancelable(names::kRegistrationCompletedEvent, details);
}

// This and the next three reports differ only in the status they stand for. They meet in
// OnRunningStatusChanged, so the worker's object and the script are told in the same way for each
// of them.
void SessionServiceWorkersWrapper::OnVersionStartingRunning(
    int64_t version_id) {
  OnRunningStatusChanged(version_id, content::EmbeddedWorkerStatus::kStarting);
}

// The running info is not forwarded; the event carries the version id, with which a script can ask
// GetRunningInfo for it.
void SessionServiceWorkersWrapper::OnVersionStartedRunning(
    int64_t version_id,
    const content::ServiceWorkerRunningInfo& /*running_info*/) {
  OnRunningStatusChanged(version_id, content::EmbeddedWorkerStatus::kRunning);
}

void SessionServiceWorkersWrapper::OnVersionStoppingRunning(
    int64_t version_id) {
  OnRunningStatusChanged(version_id, content::EmbeddedWorkerStatus::kStopping);
}

void SessionServiceWorkersWrapper::OnVersionStoppedRunning(int64_t version_id) {
  OnRunningStatusChanged(version_id, content::EmbeddedWorkerStatus::kStopped);
}

// Touches only the worker's object and emits no event on this one. When the lookup finds no object
// for the version there is nothing to mark.
void SessionServiceWorkersWrapper::OnVersionRedundant(int64_t version_id,
                                                      const GURL& /*scope*/) {
  if (ServiceWorkerVersionWrapper* worker =
          ServiceWorkerVersionWrapper::FromVersionId(version_id,
                                                     storage_partition_)) {
    worker->MarkRedundant();
  }
}

// Updates the worker's object, if there is one, and then emits the event. When version 7 has
// started, for example, the object for 7 gets kRunning first, and the listeners then get details
// with the id 7 and the same status converted for scripts.
void SessionServiceWorkersWrapper::OnRunningStatusChanged(
    int64_t version_id,
    content::EmbeddedWorkerStatus status) {
  // The worker's object sees the change before the script hears of it.
  if (ServiceWorkerVersionWrapper* worker =
          ServiceWorkerVersionWrapper::FromVersionId(version_id,
                                                     storage_partition_)) {
    worker->OnRunningStatusChanged(status);
  }
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  // Without a wrapper there is nothing to emit on and the event is dropped; the worker's object
  // has been updated by then.
  v8::Local<v8::Object> wrapper = EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return;
  }
  // Entered before the details are built, because both the new object and SetKey use the current
  // context, and an engine callback need not have one.
  v8::Context::Scope context_scope(wrapper->GetCreationContextChecked());
  v8::Local<v8::Object> details = v8::Object::New(isolate);
  SetKey(isolate, details, names::kVersionId,
         v8::Number::New(isolate, static_cast<double>(version_id)));
  SetKey(isolate, details, names::kRunningStatusKey,
         ConvertServiceWorkerStatusToV8(isolate, static_cast<int32_t>(status)));
  EmitEventWithArgs(isolate, wrapper, names::kRunningStatusChangedEvent,
                    details);
}

// Builds an object keyed by the version id in decimal, so version 12 is found under "12". With no
// worker running the result is an empty object.
v8::Local<v8::Value> SessionServiceWorkersWrapper::GetAllRunningInfo(
    v8::Isolate* isolate) {
  v8::Local<v8::Object> all = v8::Object::New(isolate);
  for (const auto& [version_id, info] :
       service_worker_context_->GetRunningServiceWorkerInfos()) {
    SetKey(isolate, all, std::to_string(version_id),
           ConvertRunningInfoToV8(isolate, info));
  }
  return all;
}

// Warns and then answers just as GetRunningInfo does. The warning comes before the argument is
// read, so a call with a bad id reaches it too.
v8::Local<v8::Value> SessionServiceWorkersWrapper::GetRunningInfoDeprecated(
    gin::Arguments* args) {
  EmitProcessWarning(args->isolate(), names::kDeprecatedInfoWarning,
                     names::kDeprecatedInfoWarningType);
  return GetRunningInfo(args);
}

// Throws for an id that is not running, where GetWorkerForVersion and FindWorkerForVersion give
// undefined. The empty handle it then returns goes with the pending exception.
v8::Local<v8::Value> SessionServiceWorkersWrapper::GetRunningInfo(
    gin::Arguments* args) {
  int64_t version_id = 0;
  if (!ReadVersionId(args, &version_id)) {
    return {};
  }
  const auto& running = service_worker_context_->GetRunningServiceWorkerInfos();
  // lower_bound stops at the first id that is not smaller, which need not be the one asked for.
  // With 3 and 9 running, 5 lands on 9 and is refused by the comparison, and 10 lands on the end.
  auto found = running.lower_bound(version_id);
  if (found == running.end() || found->first != version_id) {
    JsErrorRaiser(args->isolate()).RaiseError(names::kNotRunningInfoError);
    return {};
  }
  return ConvertRunningInfoToV8(args->isolate(), found->second);
}

// May make the worker's object when none exists yet. An id for which none can be had gives
// undefined, not an error.
v8::Local<v8::Value> SessionServiceWorkersWrapper::GetWorkerForVersion(
    gin::Arguments* args) {
  int64_t version_id = 0;
  if (!ReadVersionId(args, &version_id)) {
    return {};
  }
  ServiceWorkerVersionWrapper::Created worker =
      ServiceWorkerVersionWrapper::GetOrCreate(args->isolate(),
                                               service_worker_context_,
                                               version_id, storage_partition_);
  if (worker.first.IsEmpty()) {
    return v8::Undefined(args->isolate());
  }
  return worker.first;
}

// Looks only for a worker object that already exists and, unlike GetWorkerForVersion, does not ask
// for a new one.
v8::Local<v8::Value> SessionServiceWorkersWrapper::FindWorkerForVersion(
    gin::Arguments* args) {
  int64_t version_id = 0;
  if (!ReadVersionId(args, &version_id)) {
    return {};
  }
  ServiceWorkerVersionWrapper* worker =
      ServiceWorkerVersionWrapper::FromVersionId(version_id,
                                                 storage_partition_);
  // Stays empty when no worker is found, so the one check below covers both that case and a
  // wrapper that could not be made.
  v8::Local<v8::Object> wrapper;
  if (worker) {
    wrapper = worker->EnsureWrapper(args->isolate(),
                                    &ServiceWorkerVersionWrapper::kWrapperInfo);
  }
  if (wrapper.IsEmpty()) {
    return v8::Undefined(args->isolate());
  }
  return wrapper;
}

// A missing or unconvertible scope throws during the call; what goes wrong after that rejects the
// promise.
v8::Local<v8::Promise> SessionServiceWorkersWrapper::StartWorker(
    gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  std::string scope_text;
  v8::Local<v8::Value> value = args->PeekNext();
  if (value.IsEmpty() || !ConvertToUrl(isolate, value, &scope_text)) {
    args->ThrowError();
    return {};
  }
  // ConvertToUrl worked on a peeked value, so the argument still has to be consumed.
  args->Skip();
  // Both callbacks need the same promise, and moving it would give it to only one of them, hence
  // the counted holder.
  auto holder =
      base::MakeRefCounted<StartWorkerPromiseHolder>(PendingPromise(isolate));
  v8::Local<v8::Promise> promise = holder->promise().PromiseObject();
  const GURL scope(scope_text);
  // The storage key is made from the scope's origin as a first party, so the scope's path plays no
  // part in it.
  service_worker_context_->StartWorkerForScope(
      scope, blink::StorageKey::CreateFirstParty(url::Origin::Create(scope)),
      base::BindOnce(&SessionServiceWorkersWrapper::OnStartWorkerSucceeded,
                     weak_factory_.GetWeakPtr(), holder),
      base::BindOnce(&SessionServiceWorkersWrapper::OnStartWorkerFailed,
                     weak_factory_.GetWeakPtr(), holder));
  return promise;
}

void SessionServiceWorkersWrapper::OnStartWorkerSucceeded(
    scoped_refptr<StartWorkerPromiseHolder> holder,
    int64_t version_id,
    int /*process_id*/,
    int /*thread_id*/) {
  // The reference stays valid because `holder`, taken by value, keeps the promise alive to the end
  // of the call.
  PendingPromise& promise = holder->promise();
  v8::Isolate* isolate = promise.isolate();
  v8::HandleScope handle_scope(isolate);
  // The answer arrives outside the script's call, so the promise's own context is entered before
  // the worker's object is made.
  v8::Context::Scope context_scope(promise.ContextHandle());
  ServiceWorkerVersionWrapper::Created worker =
      ServiceWorkerVersionWrapper::GetOrCreate(isolate, service_worker_context_,
                                               version_id, storage_partition_);
  if (worker.first.IsEmpty()) {
    // The version went before its object could be had.
    promise.RejectWithErrorText(names::kStartedWorkerGoneError);
    return;
  }
  promise.ResolveWith(v8::Local<v8::Value>(worker.first));
}

// Each failure status gives the script the same error text; the code itself is not passed on.
void SessionServiceWorkersWrapper::OnStartWorkerFailed(
    scoped_refptr<StartWorkerPromiseHolder> holder,
    content::ServiceWorkerStatusCode /*status*/) {
  holder->promise().RejectWithErrorText(names::kStartFailedError);
}

// Resolves with no value when the context runs the callback. The handle is taken first because the
// promise is moved into that callback.
v8::Local<v8::Promise> SessionServiceWorkersWrapper::StopAllWorkers(
    v8::Isolate* isolate) {
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  service_worker_context_->StopAllServiceWorkers(
      base::BindOnce(&ResolveStopAllPromise, std::move(promise)));
  return handle;
}

}  // namespace vireo
