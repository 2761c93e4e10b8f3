/*
 * Gives script one object for a service worker version in a storage partition. GetOrCreate() finds
 * it in a process-wide registry or makes it for a live version and pins its wrapper. Calls from
 * script go to the service worker context by version id, or, for messages, through a pipe bound on
 * first use. Status changes refresh the copied version info and drop the pipe of a worker that is
 * neither starting nor running. Once the version is no longer live, or a redundant one stops,
 * MarkDestroyed() takes the object out of the registry and unpins it.
 */
#include "src/session/service_worker_version_wrapper.h"

#include <v8-primitive.h>

#include <map>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/no_destructor.h"
#include "platform/base/uuid.h"
#include "platform/blink/public/common/storage_key/storage_key.h"
#include "platform/gin/converter.h"
#include "platform/gin/object_template_builder.h"
#include "platform/gin/per_isolate_data.h"
#include "platform/network/url/origin.h"
#include "src/bridge/ipc_value_envelope.h"
#include "src/bridge/js_error_raiser.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/prototype_template_builder.h"
#include "src/common/mojom/interface_names.h"
#include "src/session/service_worker_names.h"

namespace vireo {
namespace {

namespace names = service_worker_names;

using RegistryKey = std::pair<int64_t, const content::StoragePartition*>;

// The process's worker objects by version and partition; made on first
// use (the static's initialisation is thread-safe), never destroyed.
std::map<RegistryKey, ServiceWorkerVersionWrapper*>& Registry() {
  static base::NoDestructor<std::map<RegistryKey, ServiceWorkerVersionWrapper*>>
      registry;
  return *registry;
}

// With the partition in the key, version 7 of one partition and version 7 of another are two
// entries. The pointer is compared, not followed.
RegistryKey KeyOf(const ServiceWorkerVersionKey& key) {
  return {key.version_id, key.storage_partition};
}

const char* FinishResultText(
    content::ServiceWorkerExternalRequestResult result) {
  using Result = content::ServiceWorkerExternalRequestResult;
  // There is no default case, so a value outside these four drops out of the switch to the general
  // text.
  switch (result) {
    case Result::kOk:
      return "";
    case Result::kBadRequestId:
      return names::kUnknownRequestError;
    case Result::kWorkerNotRunning:
      return names::kNotRunningError;
    case Result::kNullContext:
      return names::kContextGoneError;
  }
  return names::kUnknownResultError;
}

void FillWorkerExports(v8::Isolate* isolate,
                       v8::Local<v8::Context> context,
                       v8::Local<v8::Object> exports) {
  v8::Local<v8::Function> constructor =
      ServiceWorkerVersionWrapper::GetConstructor(isolate, context);
  // Without a constructor the exports are left untouched.
  if (constructor.IsEmpty()) {
    return;
  }
  exports
      ->Set(context, gin::StringToSymbol(isolate, names::kWorkerClassName),
            constructor)
      .FromMaybe(false);
}

node::node_module g_worker_module =
    VIREO_MODULE_BINDING_RECORD(names::kWorkerModuleName,
                                InitializeModuleBinding<&FillWorkerExports>);

}  // namespace

gin::WrapperInfo ServiceWorkerVersionWrapper::kWrapperInfo = {};

// static
ServiceWorkerVersionWrapper* ServiceWorkerVersionWrapper::FromVersionId(
    int64_t version_id,
    const content::StoragePartition* storage_partition) {
  // Null means that no object has been made for the version, or that its object was marked
  // destroyed; in the first case the version itself may still be live.
  auto found = Registry().find({version_id, storage_partition});
  return found == Registry().end() ? nullptr : found->second;
}

// static
ServiceWorkerVersionWrapper::Created ServiceWorkerVersionWrapper::GetOrCreate(
    v8::Isolate* isolate,
    content::ServiceWorkerContext* context,
    int64_t version_id,
    const content::StoragePartition* storage_partition) {
  // A registered object is returned without asking the context, so a version that has become
  // redundant keeps its object until that is marked destroyed.
  if (ServiceWorkerVersionWrapper* existing =
          FromVersionId(version_id, storage_partition)) {
    v8::Local<v8::Object> wrapper =
        existing->EnsureWrapper(isolate, &kWrapperInfo);
    if (wrapper.IsEmpty()) {
      return {};
    }
    return {wrapper, existing};
  }
  const content::ServiceWorkerVersionInfo* live =
      context->GetLiveVersionInfo(version_id);
  if (!live ||
      live->status == content::ServiceWorkerVersionStatus::kRedundant) {
    return {};
  }
  auto* worker = new ServiceWorkerVersionWrapper(
      context, version_id,
      ServiceWorkerVersionKey{version_id, storage_partition});
  v8::Local<v8::Object> wrapper = worker->EnsureWrapper(isolate, &kWrapperInfo);
  if (wrapper.IsEmpty()) {
    return {};
  }
  // Keeps the object while script holds no reference to it; MarkDestroyed() lets it go.
  worker->PinWrapper(isolate, wrapper);
  return {wrapper, worker};
}

// static
v8::Local<v8::Function> ServiceWorkerVersionWrapper::GetConstructor(
    v8::Isolate* isolate,
    v8::Local<v8::Context> context) {
  // Script code cannot make a usable object with it: it serves to tell
  // the class.
  static const base::NoDestructor<ConstructorClass> kClass(ConstructorClass{
      &kWrapperInfo,
      names::kWorkerClassName,
      NativeFunctionCallback(),
      &ServiceWorkerVersionWrapper::FillPrototypeTemplate,
      gin::kNumberOfInternalFields,
  });
  return GetConstructorFunction(isolate, context, *kClass);
}

ServiceWorkerVersionWrapper::ServiceWorkerVersionWrapper(
    content::ServiceWorkerContext* context,
    int64_t version_id,
    ServiceWorkerVersionKey key)
    : version_id_(version_id), key_(key), service_worker_context_(context) {
  // emplace() leaves an existing entry for the same key alone, which is why MarkDestroyed() checks
  // whose entry it erases. Registering comes before the refresh, because a refresh that finds no
  // live version takes the entry out again.
  Registry().emplace(KeyOf(key_), this);
  RefreshVersionInfo();
}

ServiceWorkerVersionWrapper::~ServiceWorkerVersionWrapper() {
  // The registry holds raw pointers, so the entry has to go before the object does. This runs
  // while service_worker_context_ is still set, since MaybeDisconnectRemote() reads it.
  MarkDestroyed();
  remote_.reset();
  version_info_.reset();
  service_worker_context_ = nullptr;
  pinned_wrapper_.Reset();
}

gin::ObjectTemplateBuilder ServiceWorkerVersionWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  // The constructor comes first: the instance template read next is expected to be there once it
  // exists, and a missing one ends the process. The members sit on the prototype, so none are
  // added to this builder.
  CHECK(!GetConstructor(isolate, isolate->GetCurrentContext()).IsEmpty());
  v8::Local<v8::ObjectTemplate> instance =
      gin::PerIsolateData::From(isolate)->GetObjectTemplate(&kWrapperInfo);
  CHECK(!instance.IsEmpty());
  return gin::ObjectTemplateBuilder(isolate, names::kWorkerClassName, instance);
}

const char* ServiceWorkerVersionWrapper::GetTypeName() {
  return names::kWorkerClassName;
}

// static
void ServiceWorkerVersionWrapper::FillPrototypeTemplate(
    v8::Isolate* isolate,
    v8::Local<v8::ObjectTemplate> prototype) {
  using Self = ServiceWorkerVersionWrapper;
  const MethodBindingOptions options{true, names::kWorkerClassName};
  PrototypeTemplateBuilder(isolate, prototype)
      .SetValue(names::kSend,
                CreateMethodTemplate(isolate, &Self::Send, options))
      .SetValue(names::kIsDestroyed,
                CreateMethodTemplate(isolate, &Self::IsDestroyed, options))
      .SetValue(
          names::kStartExternalRequest,
          CreateMethodTemplate(isolate, &Self::StartExternalRequest, options))
      .SetValue(
          names::kFinishExternalRequest,
          CreateMethodTemplate(isolate, &Self::FinishExternalRequest, options))
      .SetValue(
          names::kCountExternalRequests,
          CreateMethodTemplate(isolate, &Self::CountExternalRequests, options))
      .SetAccessor(names::kVersionId,
                   CreateMethodTemplate(isolate, &Self::GetVersionId, options))
      .SetAccessor(names::kScope,
                   CreateMethodTemplate(isolate, &Self::GetScope, options))
      .SetAccessor(names::kScriptUrl,
                   CreateMethodTemplate(isolate, &Self::GetScriptUrl, options))
      .Build();
}

void ServiceWorkerVersionWrapper::PinWrapper(v8::Isolate* isolate,
                                             v8::Local<v8::Object> wrapper) {
  pinned_wrapper_.Reset();
  pinned_wrapper_.Reset(isolate, wrapper);
}

void ServiceWorkerVersionWrapper::RefreshVersionInfo() {
  version_info_.reset();
  if (destroyed_) {
    return;
  }
  const content::ServiceWorkerVersionInfo* live =
      service_worker_context_
          ? service_worker_context_->GetLiveVersionInfo(version_id_)
          : nullptr;
  if (live) {
    // A copy, so the getters do not depend on how long the context keeps its record.
    version_info_ = *live;
    return;
  }
  MarkDestroyed();
}

void ServiceWorkerVersionWrapper::MarkDestroyed() {
  // Set before the refresh to end the mutual recursion: RefreshVersionInfo() calls this method
  // when the version is gone, and with the flag set the nested refresh clears the info and
  // returns.
  destroyed_ = true;
  RefreshVersionInfo();
  MaybeDisconnectRemote();
  auto found = Registry().find(KeyOf(key_));
  // Another object may hold the entry for this key, and that entry must stay.
  if (found != Registry().end() && found->second == this) {
    Registry().erase(found);
  }
  pinned_wrapper_.Reset();
}

void ServiceWorkerVersionWrapper::MaybeDisconnectRemote() {
  if (!remote_.is_bound()) {
    return;
  }
  // Starting is enough to keep a pipe, though Send() binds a new one only to a running worker.
  const bool live =
      service_worker_context_ &&
      (service_worker_context_->IsLiveStartingServiceWorker(version_id_) ||
       service_worker_context_->IsLiveRunningServiceWorker(version_id_));
  if (destroyed_ || !live) {
    remote_.reset();
  }
}

void ServiceWorkerVersionWrapper::OnRunningStatusChanged(
    content::EmbeddedWorkerStatus status) {
  MaybeDisconnectRemote();
  RefreshVersionInfo();
  // Stopping alone does not end the object: a version that is not redundant can run again, and
  // Send() then binds a new pipe. The refresh above may already have marked the object destroyed;
  // repeating it changes nothing.
  if (status == content::EmbeddedWorkerStatus::kStopped && redundant_) {
    MarkDestroyed();
  }
}

void ServiceWorkerVersionWrapper::Send(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Value> internal;
  std::string channel;
  v8::Local<v8::Value> values;
  // The first argument may be of any type, as its truthiness is taken when the message goes out.
  if (!args->GetNext(&internal) || !args->GetNext(&channel)) {
    args->ThrowError();
    return;
  }
  if (!args->GetNext(&values)) {
    values = v8::Undefined(isolate);
  }
  // A value without a clone throws the serialiser's error; nothing goes.
  blink::CloneableMessage message;
  // Done before the running check, so an uncloneable value throws even when the message would be
  // dropped.
  if (!SerializeForIpc(isolate, values, &message)) {
    return;
  }
  if (!remote_.is_bound()) {
    if (!service_worker_context_ ||
        !service_worker_context_->IsLiveRunningServiceWorker(version_id_)) {
      // Dropped: the worker does not run.
      return;
    }
    mojo::PendingReceiver<mojom::MainToRendererIpc> receiver =
        remote_.BindNewPipeAndPassReceiver();
    if (!service_worker_context_->GetRemoteAssociatedInterfaces(
            version_id_, mojom::kMainToRendererIpcName, receiver.PassPipe())) {
      // Unbound again so that the next Send() retries; left bound, it would skip this block and
      // write to a pipe with no receiver.
      remote_.reset();
      return;
    }
  }
  remote_->DeliverMessage(internal->BooleanValue(isolate), channel,
                          std::move(message));
}

v8::Local<v8::Value> ServiceWorkerVersionWrapper::StartExternalRequest(
    gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  if (destroyed_) {
    JsErrorRaiser(isolate).RaiseTypeError(names::kDestroyedRequestError);
    return {};
  }
  v8::Local<v8::Value> has_timeout;
  if (!args->GetNext(&has_timeout)) {
    // Undefined converts to false, so a call without the argument starts a request that does not
    // time out.
    has_timeout = v8::Undefined(isolate);
  }
  // Made here and handed to script in lower case, the form FinishExternalRequest() parses.
  const base::Uuid uuid = base::Uuid::GenerateRandomV4();
  const content::ServiceWorkerExternalRequestResult result =
      service_worker_context_->StartingExternalRequest(
          version_id_,
          has_timeout->BooleanValue(isolate)
              ? content::ServiceWorkerExternalRequestTimeoutType::kDefault
              : content::ServiceWorkerExternalRequestTimeoutType::
                    kDoesNotTimeout,
          uuid.AsLowercaseString());
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> answer = v8::Object::New(isolate);
  answer
      ->Set(context, gin::StringToV8(isolate, names::kRequestIdKey),
            gin::StringToV8(isolate, uuid.AsLowercaseString()))
      .Check();
  // A refused start does not throw: script gets ok as false, with an id the context did not
  // accept.
  answer
      ->Set(context, gin::StringToV8(isolate, names::kRequestOkKey),
            v8::Boolean::New(
                isolate,
                result == content::ServiceWorkerExternalRequestResult::kOk))
      .Check();
  return answer;
}

void ServiceWorkerVersionWrapper::FinishExternalRequest(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  std::string id;
  if (!args->GetNext(&id)) {
    args->ThrowError();
    return;
  }
  const base::Uuid uuid = base::Uuid::ParseLowercase(id);
  if (!uuid.is_valid()) {
    JsErrorRaiser(isolate).RaiseTypeError(names::kMalformedRequestIdError);
    return;
  }
  // destroyed_ is not tested, so a request begun earlier can still be reported while the context
  // is there; without a context the result is kNullContext.
  const content::ServiceWorkerExternalRequestResult result =
      service_worker_context_
          ? service_worker_context_->FinishedExternalRequest(
                version_id_, uuid.AsLowercaseString())
          : content::ServiceWorkerExternalRequestResult::kNullContext;
  const std::string text = FinishResultText(result);
  if (!text.empty()) {
    JsErrorRaiser(isolate).RaiseTypeError(text);
  }
}

double ServiceWorkerVersionWrapper::CountExternalRequests() {
  if (destroyed_ || !service_worker_context_) {
    return 0;
  }
  const GURL scope = version_info_ ? version_info_->scope : GURL();
  // Counted by the storage key of the scope's origin, not by version, so workers with scopes /a/
  // and /b/ on one origin give the same number.
  return static_cast<double>(
      service_worker_context_->CountExternalRequestsForTest(
          blink::StorageKey::CreateFirstParty(url::Origin::Create(scope))));
}

std::string ServiceWorkerVersionWrapper::GetScope() const {
  // The || binds tighter than the ?:, so either condition alone gives the empty string, and
  // version_info_ is not read when it holds nothing.
  return destroyed_ || !version_info_ ? std::string()
                                      : version_info_->scope.spec();
}

std::string ServiceWorkerVersionWrapper::GetScriptUrl() const {
  return destroyed_ || !version_info_ ? std::string()
                                      : version_info_->script_url.spec();
}

// Hands over the address of the module record, which is why that record has static storage.
void RegisterServiceWorkerMainModule() {
  RegisterModuleBinding(&g_worker_module);
}

}  // namespace vireo
