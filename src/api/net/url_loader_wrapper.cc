#include "src/api/net/url_loader_wrapper.h"

#include <v8.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/gin/converter.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/net/url_request/redirect_util.h"
#include "platform/network/url/origin.h"
#include "src/api/net/net_converters.h"
#include "src/bridge/binding_names.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/converters/network_converters.h"
#include "src/bridge/event_object.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/method_binding.h"
#include "src/bridge/module_binding.h"
#include "src/bridge/process_type_flags.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/scheme_handler_registry.h"
#include "src/common/net/net_names.h"
#include "src/net/protocol_loader_factories.h"
#include "src/utility/utility_network_bundle.h"

namespace vireo {
namespace {

namespace names = net_names;

// The runtime's traffic annotation for script-driven requests.
constexpr int32_t kTrafficAnnotation = 0x6e6574;
// The most redirects one request takes, followed or restarted.
constexpr int kMaxRedirects = 20;
// The bit of the load options that skips the session's protocol handlers.
constexpr uint32_t kBypassCustomProtocolHandlers = 0x40000000;

// Whether the network itself serves `url`'s scheme.
bool IsNetworkScheme(const GURL& url) {
  return url.SchemeIs("http") || url.SchemeIs("https") || url.SchemeIs("ws") ||
         url.SchemeIs("wss");
}

// The resume function of one piece: its first call resumes the stream,
// later calls do nothing.
v8::Local<v8::Function> MakeResumeFunction(v8::Isolate* isolate,
                                           base::OnceClosure resume) {
  struct Holder {
    base::OnceClosure resume;
  };
  // The callback owns the holder, so the closure lives as long as the script can reach the
  // function. Until the function is called the stream stays paused.
  auto holder = std::make_unique<Holder>();
  holder->resume = std::move(resume);
  return CreateFunctionFromNativeCallback(
      isolate, base::BindRepeating(
                   [](Holder* holder, gin::Arguments*) {
                     // Running the closure moves it out and leaves it null, which is what makes a
                     // second call do nothing.
                     if (holder->resume) {
                       std::move(holder->resume).Run();
                     }
                   },
                   base::Owned(std::move(holder))));
}

}  // namespace

gin::WrapperInfo UrlLoaderWrapper::kWrapperInfo;

// static
v8::Local<v8::Object> UrlLoaderWrapper::Create(
    v8::Isolate* isolate,
    AppBrowserContext* browser_context,
    std::unique_ptr<network::ResourceRequest> request,
    uint32_t load_options,
    v8::Local<v8::Object> body_source) {
  // Not held by a smart pointer: the script object made next owns it, and its collection deletes
  // it.
  auto* wrapper = new UrlLoaderWrapper(isolate, browser_context,
                                       std::move(request), load_options);
  v8::Local<v8::Object> object = wrapper->EnsureWrapper(isolate, &kWrapperInfo);
  if (object.IsEmpty()) {
    return object;
  }
  // Pinned before starting, because `Emit` treats an empty pin as a finished request and would
  // drop the events.
  wrapper->self_pin_.Reset(isolate, object);
  if (!body_source.IsEmpty()) {
    wrapper->body_pin_.Reset(isolate, body_source);
  }
  wrapper->Start();
  return object;
}

UrlLoaderWrapper::UrlLoaderWrapper(
    v8::Isolate* isolate,
    AppBrowserContext* browser_context,
    std::unique_ptr<network::ResourceRequest> request,
    uint32_t load_options)
    : isolate_(isolate),
      browser_context_(browser_context),
      load_options_(load_options),
      request_(std::move(request)) {
  // Parameters already made for the user-activation option are kept.
  if (!request_->trusted_params) {
    request_->trusted_params.emplace();
  }
  // A utility child whose browser answers its loads' questions asks
  // nothing of its own.
  if (browser_context_ || !UtilityNetworkBundle::Get()->GetUseOwnObserver()) {
    // In the browser process the first test settles the matter and the utility bundle is not
    // consulted. The remote rides in the stored request, so the copies made by `Start` carry the
    // observer along.
    mojo::PendingRemote<network::mojom::URLLoaderNetworkServiceObserver>
        observer;
    observers_.Add(this, observer.InitWithNewPipeAndPassReceiver());
    request_->trusted_params->url_loader_network_observer = std::move(observer);
  }
  request_->trusted_params->report_raw_headers = true;
}

UrlLoaderWrapper::~UrlLoaderWrapper() = default;

gin::ObjectTemplateBuilder UrlLoaderWrapper::MakeTemplateBuilder(
    v8::Isolate* isolate) {
  const MethodBindingOptions options = {true, names::kUrlLoaderClass};
  return BuildObjectTemplate(isolate, &kWrapperInfo, names::kUrlLoaderClass)
      .SetMethod(
          names::kCancel,
          CreateMethodTemplate(isolate, &UrlLoaderWrapper::Cancel, options));
}

const char* UrlLoaderWrapper::GetTypeName() {
  return names::kUrlLoaderClass;
}

// Releases the loader and the script handles at exit without sending an event.
void UrlLoaderWrapper::OnExitCleanup() {
  Finish();
}

void UrlLoaderWrapper::Start() {
  // The loader gets a copy because the stored request is needed again if a redirect forces a
  // restart. Assigning here also destroys the loader before it, ahead of its factory being dropped
  // in `SelectLoaderFactory`.
  loader_ = network::SimpleURLLoader::Create(
      std::make_unique<network::ResourceRequest>(*request_),
      kTrafficAnnotation);
  // A status such as 404 then arrives as a normal response with its body, not as an error event.
  loader_->SetAllowHttpErrorResults(true);
  loader_->SetURLLoaderFactoryOptions(load_options_);
  // The callbacks hold a weak pointer, so one that fires after this object is deleted does
  // nothing.
  base::WeakPtr<UrlLoaderWrapper> weak = weak_factory_.GetWeakPtr();
  loader_->SetOnResponseStartedCallback(
      base::BindOnce(&UrlLoaderWrapper::OnResponseStarted, weak));
  loader_->SetOnRedirectCallback(
      base::BindRepeating(&UrlLoaderWrapper::OnRedirect, weak));
  loader_->SetOnUploadProgressCallback(
      base::BindRepeating(&UrlLoaderWrapper::OnUploadProgress, weak));
  loader_->SetOnDownloadProgressCallback(
      base::BindRepeating(&UrlLoaderWrapper::OnDownloadProgress, weak));
  network::mojom::URLLoaderFactory* factory =
      SelectLoaderFactory(request_->url);
  if (!factory) {
    // No factory at all (a utility child started without one): the
    // request fails as a load would, in a task of its own.
    loader_.reset();
    // The first `Start` runs inside `Create`, before the script has the object and can add
    // listeners; an error event sent right away would go unheard. If the script cancels before the
    // task runs, the pin is empty and no event is sent.
    base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce(&UrlLoaderWrapper::Fail, weak, net::ERR_FAILED));
    return;
  }
  loader_->DownloadAsStream(factory, this);
}

// Tries the routes in order: utility bundle, intercepting handler, registered handler, local
// files, the session's network factory. The pointer returned is borrowed, either from
// `own_factory_` or from a shared factory, and may be null, which `Start` handles.
network::mojom::URLLoaderFactory* UrlLoaderWrapper::SelectLoaderFactory(
    const GURL& url) {
  // The loader that used the old factory has already been replaced by `Start`.
  own_factory_.reset();
  if (!browser_context_) {
    return UtilityNetworkBundle::Get()->GetSharedUrlLoaderFactory();
  }
  // The bypass bit skips both kinds of handler; file URLs and the network stay reachable.
  if (!(load_options_ & kBypassCustomProtocolHandlers)) {
    const SchemeHandlerRegistry* registry =
        browser_context_->scheme_handler_registry();
    const ProtocolHandlerEntry* entry =
        registry ? registry->FindInterceptHandler(url.scheme()) : nullptr;
    // An interceptor wins over a handler registered for the same scheme.
    if (!entry && registry) {
      entry = registry->FindHandler(url.scheme());
    }
    if (entry) {
      own_factory_.Bind(
          CreateProtocolHandlerLoaderFactory(entry->kind, entry->handler));
      return own_factory_.get();
    }
  }
  // Comes after the handlers, so a session that intercepts the file scheme is served by its own
  // handler.
  if (url.SchemeIs("file")) {
    own_factory_.Bind(CreateFileUrlLoaderFactory());
    return own_factory_.get();
  }
  return browser_context_->GetSharedLoaderFactory();
}

void UrlLoaderWrapper::OnResponseStarted(
    const GURL& final_url,
    const network::mojom::URLResponseHead& head) {
  v8::HandleScope scope(isolate_);
  // The head's script form costs more than the rest of a small request.
  if (!HasListeners(names::kResponseStartedEvent)) {
    return;
  }
  Emit(names::kResponseStartedEvent, final_url.spec(),
       ConvertResponseHeadToV8(isolate_, head));
}

void UrlLoaderWrapper::OnRedirect(const GURL& url_before_redirect,
                                  const net::RedirectInfo& redirect_info,
                                  const network::mojom::URLResponseHead& head,
                                  std::vector<std::string>* removed_headers) {
  // A server on the network may not lead the request into a local file.
  if (redirect_info.new_url.SchemeIs("file") &&
      !url_before_redirect.SchemeIs("file")) {
    Fail(net::ERR_UNSAFE_REDIRECT);
    return;
  }
  // The count is not reset by a restart. The 20th redirect makes it 20 and passes; the 21st makes
  // it 21 and fails.
  if (++redirects_ > kMaxRedirects) {
    Fail(net::ERR_TOO_MANY_REDIRECTS);
    return;
  }
  {
    v8::HandleScope scope(isolate_);
    Emit(names::kRedirectEvent,
         ConvertRedirectInfoToV8(isolate_, redirect_info),
         ConvertResponseHeadersToV8(isolate_, head.headers.get()));
  }
  // A listener that cancelled has dropped the loader. Going on would start the cancelled request
  // again through the `Start` below.
  if (!loader_) {
    return;
  }
  // Both ends must be network schemes for the engine to follow by itself. From a custom scheme to
  // https, say, another factory is needed, so the code further down restarts.
  if (IsNetworkScheme(redirect_info.new_url) &&
      IsNetworkScheme(request_->url)) {
    // The engine loader follows it and keeps the stored request's URL in
    // step for a later restart.
    request_->url = redirect_info.new_url;
    request_->method = redirect_info.new_method;
    return;
  }
  bool clear_body = false;
  // Needs the old URL and method to compare with the new ones, so it runs before they are
  // overwritten. It takes out the removed headers and asks for the body to go when the method
  // changes, as when a POST becomes a GET.
  net::RedirectUtil::UpdateHttpRequest(
      request_->url, request_->method, redirect_info, *removed_headers,
      std::nullopt, &request_->headers, &clear_body);
  if (clear_body) {
    request_->request_body = nullptr;
  }
  request_->url = redirect_info.new_url;
  request_->method = redirect_info.new_method;
  request_->site_for_cookies = redirect_info.new_site_for_cookies;
  request_->referrer = GURL(redirect_info.new_referrer);
  request_->referrer_policy = redirect_info.new_referrer_policy;
  // A new loader knows nothing of earlier hops, so the chain is carried in the request.
  request_->navigation_redirect_chain.push_back(redirect_info.new_url);
  // Replaces the loader whose callback this is; it says nothing more.
  Start();
}

void UrlLoaderWrapper::OnUploadProgress(uint64_t position, uint64_t total) {
  v8::HandleScope scope(isolate_);
  if (!HasListeners(names::kUploadProgressEvent)) {
    return;
  }
  Emit(names::kUploadProgressEvent, static_cast<double>(position),
       static_cast<double>(total));
}

void UrlLoaderWrapper::OnDownloadProgress(uint64_t current) {
  v8::HandleScope scope(isolate_);
  if (!HasListeners(names::kDownloadProgressEvent)) {
    return;
  }
  Emit(names::kDownloadProgressEvent, static_cast<double>(current));
}

void UrlLoaderWrapper::OnDataReceived(std::string_view data,
                                      base::OnceClosure resume) {
  v8::HandleScope scope(isolate_);
  // The bytes are copied because the view belongs to the loader, while the script may keep the
  // buffer as long as it likes.
  v8::Local<v8::ArrayBuffer> buffer =
      v8::ArrayBuffer::New(isolate_, data.size());
  // An empty view may have a null pointer, which memcpy must not be given.
  if (!data.empty()) {
    memcpy(buffer->Data(), data.data(), data.size());
  }
  Emit(names::kDataEvent, buffer,
       MakeResumeFunction(isolate_, std::move(resume)));
}

void UrlLoaderWrapper::OnDataPieceReceived(std::vector<uint8_t> piece,
                                           base::OnceClosure resume) {
  if (piece.empty()) {
    OnDataReceived({}, std::move(resume));
    return;
  }
  v8::HandleScope scope(isolate_);
  // The chunk's bytes become the buffer's: none are copied.
  auto* owned = new std::vector<uint8_t>(std::move(piece));
  std::shared_ptr<v8::BackingStore> store = v8::ArrayBuffer::NewBackingStore(
      owned->data(), owned->size(),
      [](void* /*data*/, size_t /*length*/, void* holder) {
        delete static_cast<std::vector<uint8_t>*>(holder);
      },
      owned);
  Emit(names::kDataEvent, v8::ArrayBuffer::New(isolate_, std::move(store)),
       MakeResumeFunction(isolate_, std::move(resume)));
}

void UrlLoaderWrapper::OnComplete(bool success) {
  // A listener can cancel, which unpins the script object and lets it be collected together with
  // this one. The weak pointer shows whether there is still something to finish.
  base::WeakPtr<UrlLoaderWrapper> weak = weak_factory_.GetWeakPtr();
  // Read before the event goes out, since a listener's cancel would drop the loader that holds the
  // error.
  const int error = loader_ ? loader_->NetError() : net::ERR_FAILED;
  {
    v8::HandleScope scope(isolate_);
    if (success) {
      Emit(names::kCompleteEvent);
    } else {
      Emit(names::kErrorEvent, net::ErrorToString(error));
    }
  }
  if (weak) {
    Finish();
  }
}

// `Start` sets no retry options, so the engine has no cause to retry; the closure is dropped
// without being run.
void UrlLoaderWrapper::OnRetry(base::OnceClosure /*start_retry*/) {}

void UrlLoaderWrapper::OnSSLCertificateError(
    const GURL& /*url*/,
    int net_error,
    const net::SSLInfo& /*ssl_info*/,
    bool /*fatal*/,
    OnSSLCertificateErrorCallback response) {
  // The load waits for this answer. Returning the error ends it, whether or not the error is
  // marked fatal.
  std::move(response).Run(net_error);
}

void UrlLoaderWrapper::OnCertificateRequested(
    const std::optional<base::UnguessableToken>& /*window_id*/,
    const net::SSLCertRequestInfo& /*cert_info*/,
    mojo::PendingRemote<network::mojom::ClientCertificateResponder>
        cert_responder) {
  // No identity leaves without a choice, and a script request has nobody
  // to choose.
  mojo::Remote<network::mojom::ClientCertificateResponder> responder(
      std::move(cert_responder));
  responder->ContinueWithoutCertificate();
}

void UrlLoaderWrapper::OnAuthRequired(
    const std::optional<base::UnguessableToken>& /*window_id*/,
    int32_t /*request_id*/,
    const GURL& /*url*/,
    bool /*first_auth_attempt*/,
    const net::AuthChallengeInfo& auth_info,
    const scoped_refptr<net::HttpResponseHeaders>& /*head_headers*/,
    mojo::PendingRemote<network::mojom::AuthChallengeResponder>
        auth_challenge_responder) {
  // Shared by the answer function and the unprevented road; whichever
  // runs first answers, once.
  auto responder =
      std::make_shared<mojo::Remote<network::mojom::AuthChallengeResponder>>(
          std::move(auth_challenge_responder));
  // The remote is shared because a script may answer long after this method has returned.
  // Resetting it after the first answer makes later ones find it unbound and do nothing.
  auto answer =
      [](std::shared_ptr<mojo::Remote<network::mojom::AuthChallengeResponder>>
             responder,
         std::optional<net::AuthCredentials> credentials) {
        if (responder->is_bound()) {
          (*responder)->OnAuthCredentials(credentials);
          responder->reset();
        }
      };
  bool prevented = false;
  {
    v8::HandleScope scope(isolate_);
    v8::Local<v8::Function> answer_function = ConvertOnceCallbackToV8(
        isolate_, base::BindOnce(
                      [](decltype(answer) answer,
                         std::shared_ptr<mojo::Remote<
                             network::mojom::AuthChallengeResponder>> responder,
                         gin::Arguments* args) {
                        std::u16string user;
                        std::u16string password;
                        std::optional<net::AuthCredentials> credentials;
                        // Both strings are needed. A call with no arguments, or with a user name
                        // alone, answers without credentials.
                        if (args->GetNext(&user) && args->GetNext(&password)) {
                          credentials.emplace(std::move(user),
                                              std::move(password));
                        }
                        answer(responder, std::move(credentials));
                      },
                      answer, responder));
    // Also false when the request has already finished, so the challenge is then answered below
    // and not left hanging.
    prevented =
        Emit(names::kLoginEvent, ConvertAuthChallengeToV8(isolate_, auth_info),
             answer_function);
  }
  // A listener that prevents the event takes on the duty to answer, now or later. If it answered
  // during the event without preventing it, the remote is already unbound and this call has no
  // effect.
  if (!prevented) {
    answer(responder, std::nullopt);
  }
}

void UrlLoaderWrapper::Clone(
    mojo::PendingReceiver<network::mojom::URLLoaderNetworkServiceObserver>
        listener) {
  // Clones join the same set, so `Finish` disconnects all of them at once.
  observers_.Add(this, std::move(listener));
}

// Sends no event itself, and the dropped pin silences `Emit` from here on.
void UrlLoaderWrapper::Cancel() {
  Finish();
}

void UrlLoaderWrapper::Fail(int error) {
  base::WeakPtr<UrlLoaderWrapper> weak = weak_factory_.GetWeakPtr();
  // Dropped before the event, so the loader has no more callbacks to make and a redirect
  // listener's state cannot revive it.
  loader_.reset();
  {
    v8::HandleScope scope(isolate_);
    Emit(names::kErrorEvent, net::ErrorToString(error));
  }
  // The event needs the pin, so finishing comes after it, and only if the listeners left this
  // object alive.
  if (weak) {
    Finish();
  }
}

// May run more than once, for example when an error listener cancels: resetting an empty member is
// harmless. The loader goes before the factory it uses. Once the pin is dropped the garbage
// collector may delete this object, though not within this call.
void UrlLoaderWrapper::Finish() {
  loader_.reset();
  observers_.Clear();
  own_factory_.reset();
  self_pin_.Reset();
  body_pin_.Reset();
}

bool UrlLoaderWrapper::HasListeners(const char* name) {
  if (self_pin_.IsEmpty()) {
    return false;
  }
  v8::Local<v8::Object> object = self_pin_.Get(isolate_);
  v8::Local<v8::Context> context = object->GetCreationContextChecked();
  v8::Context::Scope context_scope(context);
  // Read without a callback scope: the count runs no script of the app's.
  // A count that cannot be read leaves the event to be emitted.
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::Value> count_function;
  if (!object
           ->Get(context,
                 gin::StringToSymbol(isolate_, kListenerCountMethodName))
           .ToLocal(&count_function) ||
      !count_function->IsFunction()) {
    return true;
  }
  v8::Local<v8::Value> args[] = {gin::StringToSymbol(isolate_, name)};
  v8::Local<v8::Value> count;
  if (!count_function.As<v8::Function>()
           ->Call(context, object, 1, args)
           .ToLocal(&count) ||
      !count->IsNumber()) {
    return true;
  }
  return count.As<v8::Number>()->Value() > 0;
}

// Expects the caller to have a handle scope open, since it makes local handles.
template <typename... Args>
bool UrlLoaderWrapper::Emit(std::string_view name, const Args&... args) {
  if (self_pin_.IsEmpty()) {
    return false;
  }
  v8::Local<v8::Object> object = self_pin_.Get(isolate_);
  // Engine callbacks arrive with no script context entered, and the event object is created in the
  // current one.
  v8::Context::Scope context_scope(object->GetCreationContextChecked());
  auto [event, event_object] = NewEventObject(isolate_);
  if (!event_object) {
    return false;
  }
  EmitEventWithArgs(isolate_, object, name, event, args...);
  // Read after the listeners have run; the local `event` handle keeps the object behind this
  // pointer alive until then.
  return event_object->IsDefaultPrevented();
}

}  // namespace vireo
