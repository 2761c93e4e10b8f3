/*
 * Carries out a page's service worker calls against the context of its partition. Register and
 * Update check their input, then share one path: FetchScript downloads the script, OnScriptFetched
 * judges the response and hands the body to the context, and the result goes back through Reply.
 * Context events take the other path: AddChange queues them and FlushChanges delivers them through
 * the single callback left by Watch. Both paths meet in pending_, where Reply puts an answer
 * behind changes not yet heard. The frame and context are looked up afresh for each step, since
 * either may go in between.
 */
#include "platform/content/browser/page_service_worker_host.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/uuid.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/service_worker_context.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/public/mojom/network_context.h"
#include "platform/network/url/origin.h"

namespace content {
namespace {

using Host = blink::mojom::PageServiceWorkerHost;

const char* StateName(ServiceWorkerVersionStatus status) {
  switch (status) {
    // A version that has not begun to install is reported to the page as "parsed".
    case ServiceWorkerVersionStatus::kNew:
      return "parsed";
    case ServiceWorkerVersionStatus::kInstalling:
      return "installing";
    case ServiceWorkerVersionStatus::kInstalled:
      return "installed";
    case ServiceWorkerVersionStatus::kActivating:
      return "activating";
    case ServiceWorkerVersionStatus::kActivated:
      return "activated";
    case ServiceWorkerVersionStatus::kRedundant:
      return "redundant";
  }
  // Reached only by a status that matches no case above, and needed so that a string is always
  // returned.
  return "redundant";
}

// The ten values of `scope`'s registration: empty places without one.
void AppendRegistration(const ServiceWorkerContext& context,
                        const GURL& scope,
                        std::vector<std::string>* values) {
  // The scope is followed by three groups of id, script URL and state: 1 + 3 * 3 = 10. With only
  // an active version 7 the list is the scope, six empty strings, "7", its script URL and its
  // state.
  values->push_back(scope.spec());
  const std::optional<ServiceWorkerRegistrationInfo> info =
      context.GetRegistrationInfo(scope);
  // The order is fixed as installing, waiting, active, because the reader tells the versions apart
  // by place alone.
  for (int64_t id : {info ? info->installing_version_id : -1,
                     info ? info->waiting_version_id : -1,
                     info ? info->active_version_id : -1}) {
    // An id whose version is not live leaves its group empty, just as a missing id of -1 does, so
    // the count stays at ten.
    const ServiceWorkerVersionInfo* version =
        id >= 0 ? context.GetLiveVersionInfo(id) : nullptr;
    values->push_back(version ? std::to_string(id) : std::string());
    values->push_back(version ? version->script_url.spec() : std::string());
    values->push_back(version ? StateName(version->status) : std::string());
  }
}

// Opaque origins all serialise to the same text, so comparing the text alone would make two
// unrelated ones equal. They are therefore refused first, and an opaque origin does not even match
// itself.
bool SameOrigin(const url::Origin& a, const url::Origin& b) {
  return !a.opaque() && !b.opaque() && a.Serialize() == b.Serialize();
}

// The comparison is exact, so it needs the bare type in lower case: "text/javascript;
// charset=utf-8" would not match.
bool IsJavaScriptMimeType(const std::string& mime_type) {
  return mime_type == "text/javascript" ||
         mime_type == "application/javascript" ||
         mime_type == "application/x-javascript" ||
         mime_type == "text/ecmascript" ||
         mime_type == "application/ecmascript";
}

}  // namespace

// One script download and what is needed to finish the call behind it. fetches_ owns it while the
// download runs, then OnScriptFetched takes it over.
struct PageServiceWorkerHostImpl::Fetch {
  GURL scope;
  GURL script_url;
  // Chooses the last step: true updates the existing registration, false registers.
  bool update = false;
  // The start of each error message sent after the download, already naming the scope and script.
  std::string prefix;
  Callback callback;
  mojo::Remote<network::mojom::URLLoaderFactory> factory;
  // Declared after the factory it loads through, so it is destroyed before it.
  std::unique_ptr<network::SimpleURLLoader> loader;
};

// Keeps the frame's ids rather than its pointer, so a frame that has gone is noticed on lookup.
// The disconnect handler can hold a plain pointer to this object because the receiver is a member
// and goes with it.
PageServiceWorkerHostImpl::PageServiceWorkerHostImpl(
    RenderFrameHost* frame,
    mojo::PendingReceiver<blink::mojom::PageServiceWorkerHost> receiver)
    : process_id_(frame->GetProcess()->GetID()),
      routing_id_(frame->GetRoutingID()),
      client_id_(base::Uuid::GenerateRandomV4().AsLowercaseString()) {
  receiver_.Bind(std::move(receiver));
  // The document went: nothing more is kept for it.
  receiver_.set_disconnect_handler(base::BindOnce(
      [](PageServiceWorkerHostImpl* self) {
        if (self->watched_context_) {
          self->watched_context_->RemoveObserver(self);
        }
        self->watched_context_ = base::WeakPtr<ServiceWorkerContext>();
        // From here AddChange ignores events, and a later Watch would have to start observing
        // anew.
        self->watching_ = false;
        // Held answers are dropped without being run, since the page that would hear them has
        // gone.
        self->pending_.clear();
        self->watch_ = Callback();
      },
      base::Unretained(this)));
}

PageServiceWorkerHostImpl::~PageServiceWorkerHostImpl() {
  // Watch gave the context a plain pointer to this object, which must be withdrawn before it dies.
  // A null weak pointer means that there was no watch or that the context went first.
  if (watched_context_) {
    watched_context_->RemoveObserver(this);
  }
}

// Goes through the ids on every call, so callers must test the result again after each
// asynchronous step and not keep it across one.
ServiceWorkerContext* PageServiceWorkerHostImpl::Context() const {
  RenderFrameHost* frame = RenderFrameHost::FromID(process_id_, routing_id_);
  BrowserContext* browser_context =
      frame ? frame->GetProcess()->GetBrowserContext() : nullptr;
  return browser_context ? browser_context->GetDefaultStoragePartition()
                               ->GetServiceWorkerContext()
                         : nullptr;
}

// The checks run from general to particular and the first to fail decides the answer. Nothing is
// fetched until all have passed; the script itself is judged later, in OnScriptFetched.
void PageServiceWorkerHostImpl::Register(const std::string& script_text,
                                         const std::string& scope_text,
                                         Callback callback) {
  RenderFrameHost* frame = RenderFrameHost::FromID(process_id_, routing_id_);
  ServiceWorkerContext* context = Context();
  if (!frame || !context) {
    std::move(callback).Run(
        Host::kStatusTypeError,
        {"Failed to register a ServiceWorker: The document is in an invalid "
         "state."});
    return;
  }
  const GURL script_url(script_text);
  const GURL scope(scope_text);
  // The message quotes the text as the page sent it. If both are bad, the script is the one named.
  if (!script_url.is_valid() || !scope.is_valid()) {
    std::move(callback).Run(
        Host::kStatusTypeError,
        {"Failed to register a ServiceWorker: The URL provided ('" +
         (script_url.is_valid() ? scope_text : script_text) +
         "') is not valid."});
    return;
  }
  const url::Origin origin = frame->GetLastCommittedOrigin();
  const std::string origin_text = origin.Serialize();
  // A serialised origin has no trailing slash, so one is added to make the root URL.
  const GURL origin_root(origin_text + "/");
  // The scheme itself: a script at the root of the origin for its root.
  if (origin.opaque() || !ServiceWorkerContext::IsRegistrationAllowed(
                             origin_root, GURL(origin_text + "/sw.js"))) {
    std::move(callback).Run(
        Host::kStatusSecurityError,
        {"Failed to register a ServiceWorker: The URL protocol of the "
         "current origin ('" +
         origin_text + "') is not supported."});
    return;
  }
  if (!SameOrigin(origin, url::Origin::Create(script_url))) {
    std::move(callback).Run(
        Host::kStatusSecurityError,
        {"Failed to register a ServiceWorker: The origin of the provided "
         "scriptURL ('" +
         url::Origin::Create(script_url).Serialize() +
         "') does not match the current origin ('" + origin_text + "')."});
    return;
  }
  if (!SameOrigin(origin, url::Origin::Create(scope))) {
    std::move(callback).Run(
        Host::kStatusSecurityError,
        {"Failed to register a ServiceWorker: The origin of the provided "
         "scope ('" +
         url::Origin::Create(scope).Serialize() +
         "') does not match the current origin ('" + origin_text + "')."});
    return;
  }
  // Built only once both URLs are known to be valid, because it quotes their parsed form. It also
  // goes along with the fetch for later errors.
  const std::string prefix = "Failed to register a ServiceWorker for scope ('" +
                             scope.spec() + "') with script ('" +
                             script_url.spec() + "'): ";
  // The scheme has already passed with root URLs, so a refusal here is put down to the paths.
  if (!ServiceWorkerContext::IsRegistrationAllowed(scope, script_url)) {
    // The widest scope shown is the script's directory, up to and including the last slash: for
    // "/app/js/sw.js" that slash is at 7, so the first 8 characters give "/app/js/".
    const std::string& path = script_url.path();
    std::move(callback).Run(
        Host::kStatusSecurityError,
        {prefix + "The path of the provided scope ('" + scope.path() +
         "') is not under the max scope allowed ('" +
         path.substr(0, path.rfind('/') + 1) +
         "'). Adjust the scope or move the Service Worker script."});
    return;
  }

  FetchScript(frame, scope, script_url, /*update=*/false, prefix,
              std::move(callback));
}

// Starts the download and returns at once; OnScriptFetched completes the call. It makes no checks
// of its own, so the caller must pass a live frame and URLs it has already checked against the
// page's origin.
void PageServiceWorkerHostImpl::FetchScript(RenderFrameHost* frame,
                                            const GURL& scope,
                                            const GURL& script_url,
                                            bool update,
                                            const std::string& prefix,
                                            Callback callback) {
  auto fetch = std::make_unique<Fetch>();
  fetch->scope = scope;
  fetch->script_url = script_url;
  fetch->update = update;
  fetch->prefix = prefix;
  fetch->callback = std::move(callback);
  auto request = std::make_unique<network::ResourceRequest>();
  request->url = script_url;
  request->request_initiator = frame->GetLastCommittedOrigin().Serialize();
  request->site_for_cookies = frame->GetLastCommittedURL();
  // Lets the server see that the request is for a worker script and not an ordinary one.
  request->headers.SetHeader("Service-Worker", "script");
  fetch->loader = network::SimpleURLLoader::Create(std::move(request), 0);
  // The status decides, not the loader.
  fetch->loader->SetAllowHttpErrorResults(true);
  auto params = std::make_unique<network::mojom::URLLoaderFactoryParams>();
  params->process_id = 0;
  params->is_trusted = true;
  frame->GetProcess()
      ->GetBrowserContext()
      ->GetDefaultStoragePartition()
      ->GetNetworkContext()
      ->CreateURLLoaderFactory(fetch->factory.BindNewPipeAndPassReceiver(),
                               std::move(params));
  // Taken before ownership moves to the list. It starts the loader below and later identifies this
  // entry in OnScriptFetched.
  Fetch* raw = fetch.get();
  // Stored before the download starts, so the entry can be found however soon the result comes.
  // Being owned here, the loader also goes when this host does.
  fetches_.push_back(std::move(fetch));
  raw->loader->DownloadToString(
      raw->factory.get(),
      base::BindOnce(&PageServiceWorkerHostImpl::OnScriptFetched,
                     weak_factory_.GetWeakPtr(), raw));
}

// Judges the finished download in a fixed order: context, body, redirect, status code, MIME type.
// Only a script that passes them all reaches the context.
void PageServiceWorkerHostImpl::OnScriptFetched(
    Fetch* fetch,
    std::unique_ptr<std::string> body) {
  // Taking the entry out of the list makes this function its owner, so it is freed on every way
  // out, and `prefix` and `head` below stay valid until then.
  std::unique_ptr<Fetch> owned;
  for (auto it = fetches_.begin(); it != fetches_.end(); ++it) {
    // The pointer serves only as an identity here and is not followed before it has been found in
    // the list.
    if (it->get() == fetch) {
      owned = std::move(*it);
      fetches_.erase(it);
      break;
    }
  }
  if (!owned) {
    return;
  }
  const std::string& prefix = owned->prefix;
  const network::mojom::URLResponseHead* head = owned->loader->ResponseInfo();
  // A response without headers counts as 0, which the range check below refuses.
  const int code = head && head->headers ? head->headers->response_code() : 0;
  ServiceWorkerContext* context = Context();
  // Looked up again because the frame may have gone while the script was loading.
  if (!context) {
    Reply(std::move(owned->callback), Host::kStatusTypeError,
          {prefix + "The document is in an invalid state."});
    return;
  }
  if (!body || !head) {
    Reply(std::move(owned->callback), Host::kStatusTypeError,
          {prefix + "An unknown error occurred when fetching the script."});
    return;
  }
  // A redirect shows only as a final URL that differs from the one asked for. This comes before
  // the status check, so a redirect that ends in a 404 is reported as a redirect.
  if (owned->loader->GetFinalURL() != owned->script_url) {
    Reply(std::move(owned->callback), Host::kStatusSecurityError,
          {prefix + "The script resource is behind a redirect, which is "
                    "disallowed."});
    return;
  }
  // Error responses get this far because the loader was told to let them through, which allows the
  // message to name the code. Any 2xx passes: 201 is accepted, 304 and 404 are not.
  if (code < 200 || code > 299) {
    Reply(std::move(owned->callback), Host::kStatusTypeError,
          {prefix + "A bad HTTP response code (" + std::to_string(code) +
           ") was received when fetching the script."});
    return;
  }
  if (!IsJavaScriptMimeType(head->mime_type)) {
    Reply(std::move(owned->callback), Host::kStatusSecurityError,
          {prefix + "The script has an unsupported MIME type ('" +
           head->mime_type + "')."});
    return;
  }
  const GURL scope = owned->scope;
  // Runs once the context has finished, after this function has returned and freed the fetch. So
  // it binds its own scope, prefix and callback, and reaches the host through a weak pointer.
  auto done = base::BindOnce(
      [](base::WeakPtr<PageServiceWorkerHostImpl> self, GURL scope,
         std::string prefix, Callback callback, ServiceWorkerStatusCode status,
         int64_t /*registration_id*/) {
        ServiceWorkerContext* context = self ? self->Context() : nullptr;
        if (!context) {
          return;
        }
        if (status == ServiceWorkerStatusCode::kErrorSecurity) {
          self->Reply(std::move(callback), Host::kStatusSecurityError,
                      {prefix + "The registration was refused."});
          return;
        }
        if (status == ServiceWorkerStatusCode::kErrorNotFound) {
          self->Reply(std::move(callback), Host::kStatusInvalidStateError,
                      {prefix + "The registration is gone."});
          return;
        }
        // The two codes above have answers of their own; every other failure is reported as a
        // failed evaluation.
        if (status != ServiceWorkerStatusCode::kOk) {
          self->Reply(std::move(callback), Host::kStatusTypeError,
                      {prefix + "ServiceWorker script evaluation failed"});
          return;
        }
        // Read only now, so the page gets the registration as it stands after the context's work.
        std::vector<std::string> values;
        AppendRegistration(*context, scope, &values);
        self->Reply(std::move(callback), Host::kStatusOk, std::move(values));
      },
      weak_factory_.GetWeakPtr(), scope, prefix, std::move(owned->callback));
  // An update passes no script URL, because Update took it from the registration itself.
  if (owned->update) {
    context->UpdateServiceWorker(scope, *body, std::move(done));
  } else {
    context->RegisterServiceWorker(scope, owned->script_url, *body,
                                   std::move(done));
  }
}

void PageServiceWorkerHostImpl::GetRegistration(const std::string& client_text,
                                                Callback callback) {
  RenderFrameHost* frame = RenderFrameHost::FromID(process_id_, routing_id_);
  ServiceWorkerContext* context = Context();
  const GURL client_url(client_text);
  if (!frame || !context || !client_url.is_valid()) {
    std::move(callback).Run(
        Host::kStatusTypeError,
        {"Failed to execute 'getRegistration' on 'ServiceWorkerContainer': "
         "The URL provided ('" +
         client_text + "') is not valid."});
    return;
  }
  const url::Origin origin = frame->GetLastCommittedOrigin();
  if (!SameOrigin(origin, url::Origin::Create(client_url))) {
    std::move(callback).Run(
        Host::kStatusSecurityError,
        {"Failed to execute 'getRegistration' on 'ServiceWorkerContainer': "
         "The origin of the provided documentURL ('" +
         url::Origin::Create(client_url).Serialize() +
         "') does not match the current origin ('" + origin.Serialize() +
         "')."});
    return;
  }
  // The registration whose scope is the longest prefix of the URL.
  const GURL* best = nullptr;
  // Kept in a local vector because `best` points into it until the values are read.
  const std::vector<GURL> scopes = context->GetRegistrationScopes();
  for (const GURL& scope : scopes) {
    // Plain text is compared, not path segments, so a scope ending in "/app" also covers
    // "/application". With scopes "/", "/app/" and "/app/shop/", a page at "/app/cart" first
    // matches "/", then the longer "/app/"; the third does not match.
    if (client_url.spec().starts_with(scope.spec()) &&
        (!best || scope.spec().size() > best->spec().size())) {
      best = &scope;
    }
  }
  std::vector<std::string> values;
  // Finding no registration is not an error: the page gets an OK status with an empty list.
  if (best) {
    AppendRegistration(*context, *best, &values);
  }
  Reply(std::move(callback), Host::kStatusOk, std::move(values));
}

// Answers with one flat list, ten strings to a registration, so three registrations give 30.
// Without a frame or context the list is empty and the status still OK.
void PageServiceWorkerHostImpl::GetRegistrations(Callback callback) {
  RenderFrameHost* frame = RenderFrameHost::FromID(process_id_, routing_id_);
  ServiceWorkerContext* context = Context();
  std::vector<std::string> values;
  if (frame && context) {
    const url::Origin origin = frame->GetLastCommittedOrigin();
    for (const GURL& scope : context->GetRegistrationScopes()) {
      if (SameOrigin(origin, url::Origin::Create(scope))) {
        AppendRegistration(*context, scope, &values);
      }
    }
  }
  Reply(std::move(callback), Host::kStatusOk, std::move(values));
}

void PageServiceWorkerHostImpl::Unregister(const std::string& scope_text,
                                           Callback callback) {
  RenderFrameHost* frame = RenderFrameHost::FromID(process_id_, routing_id_);
  ServiceWorkerContext* context = Context();
  const GURL scope(scope_text);
  if (!frame || !context || !scope.is_valid()) {
    Reply(std::move(callback), Host::kStatusInvalidStateError,
          {"Failed to unregister a ServiceWorkerRegistration: The document "
           "is in an invalid state."});
    return;
  }
  const url::Origin origin = frame->GetLastCommittedOrigin();
  if (!SameOrigin(origin, url::Origin::Create(scope))) {
    Reply(std::move(callback), Host::kStatusSecurityError,
          {"Failed to unregister a ServiceWorkerRegistration: The origin of "
           "the registration's scope does not match the current origin."});
    return;
  }
  // Ends in Reply, so a "gone" change already queued for this scope is heard before the answer.
  context->UnregisterServiceWorker(
      scope, blink::StorageKey::CreateFirstParty(origin),
      base::BindOnce(
          [](base::WeakPtr<PageServiceWorkerHostImpl> self, Callback callback,
             bool found) {
            if (self) {
              // Having nothing to remove is no failure: the status stays OK and the value says
              // "false".
              self->Reply(std::move(callback), Host::kStatusOk,
                          {found ? "true" : "false"});
            }
          },
          weak_factory_.GetWeakPtr(), std::move(callback)));
}

// The page names only the scope. The script URL comes from the newest live version, and the new
// body then follows the same path as a registration, with `update` set.
void PageServiceWorkerHostImpl::Update(const std::string& scope_text,
                                       Callback callback) {
  RenderFrameHost* frame = RenderFrameHost::FromID(process_id_, routing_id_);
  ServiceWorkerContext* context = Context();
  const GURL scope(scope_text);
  if (!frame || !context || !scope.is_valid()) {
    Reply(std::move(callback), Host::kStatusInvalidStateError,
          {"Failed to update a ServiceWorker: The document is in an invalid "
           "state."});
    return;
  }
  if (!SameOrigin(frame->GetLastCommittedOrigin(),
                  url::Origin::Create(scope))) {
    Reply(std::move(callback), Host::kStatusSecurityError,
          {"Failed to update a ServiceWorker: The origin of the "
           "registration's scope does not match the current origin."});
    return;
  }
  const std::optional<ServiceWorkerRegistrationInfo> info =
      context->GetRegistrationInfo(scope);
  const ServiceWorkerVersionInfo* newest = nullptr;
  for (int64_t id : {info ? info->installing_version_id : -1,
                     info ? info->waiting_version_id : -1,
                     info ? info->active_version_id : -1}) {
    // The first live version wins, in the order installing, waiting, active. With ids -1, 5 and 3
    // it is 5; if 5 is not live, 3 is tried.
    if (!newest && id >= 0) {
      newest = context->GetLiveVersionInfo(id);
    }
  }
  if (!newest) {
    Reply(std::move(callback), Host::kStatusInvalidStateError,
          {"Failed to update a ServiceWorker for scope ('" + scope.spec() +
           "'): The registration is gone."});
    return;
  }
  // Copied, since `newest` points to a record this object does not own.
  const GURL script_url = newest->script_url;
  FetchScript(frame, scope, script_url, /*update=*/true,
              "Failed to update a ServiceWorker for scope ('" + scope.spec() +
                  "') with script ('" + script_url.spec() + "'): ",
              std::move(callback));
}

// Each call is answered once, with one batch of changes, so a page must call again to hear more.
// Observing starts with the first call and goes on between calls, while changes gather in
// pending_.
void PageServiceWorkerHostImpl::Watch(Callback callback) {
  if (watch_) {
    // One watch at a time: the older one ends empty.
    std::move(watch_).Run(Host::kStatusOk, {});
  }
  watch_ = std::move(callback);
  if (!watching_) {
    RenderFrameHost* frame = RenderFrameHost::FromID(process_id_, routing_id_);
    ServiceWorkerContext* context = Context();
    if (!frame || !context) {
      return;
    }
    watching_ = true;
    // Fixed here for the whole watch; AddChange compares against this and not the frame's current
    // origin.
    watched_origin_ = frame->GetLastCommittedOrigin();
    watched_context_ = context->AsWeakPtr();
    context->AddObserver(this);
  }
  // Changes may have gathered since the last watch was answered, and they go out now instead of
  // waiting for the next event.
  FlushChanges();
}

// There is no callback, so a message that cannot be delivered is dropped along with its ports and
// the page is not told.
void PageServiceWorkerHostImpl::PostMessage(
    int64_t version_id,
    const std::string& data,
    std::vector<mojo::ScopedMessagePipeHandle> ports) {
  RenderFrameHost* frame = RenderFrameHost::FromID(process_id_, routing_id_);
  ServiceWorkerContext* context = Context();
  // The id comes from the page, so the version is looked up and its scope checked before anything
  // is sent.
  const ServiceWorkerVersionInfo* version =
      context ? context->GetLiveVersionInfo(version_id) : nullptr;
  // Only a worker of the page's own origin hears it.
  if (!frame || !version ||
      !SameOrigin(frame->GetLastCommittedOrigin(),
                  url::Origin::Create(version->scope))) {
    return;
  }
  ServiceWorkerEvent event;
  event.type = ServiceWorkerEvent::Type::kMessage;
  event.data = data;
  event.ports = std::move(ports);
  // The same for every message from this host, so a worker can tell that they share a source.
  event.source.id = client_id_;
  event.source.url = frame->GetLastCommittedURL();
  event.source.frame_type = frame->GetParent() ? "nested" : "top-level";
  context->DispatchMessageEvent(version_id, std::move(event));
}

void PageServiceWorkerHostImpl::OnVersionStateChanged(
    int64_t version_id,
    const GURL& scope,
    ServiceWorkerVersionStatus status) {
  AddChange("state", version_id, StateName(status), scope, /*gone=*/false);
}

// The event concerns the registration and no single version: -1 becomes an empty id, and the state
// is empty too.
void PageServiceWorkerHostImpl::OnRegistrationUpdateFound(const GURL& scope) {
  AddChange("updatefound", -1, std::string(), scope, /*gone=*/false);
}

void PageServiceWorkerHostImpl::OnRegistrationDeleted(const GURL& scope) {
  AddChange("gone", -1, std::string(), scope, /*gone=*/true);
}

// Makes one change of 13 strings: what happened, version id and state, then the ten registration
// values. The length must not vary, because FlushChanges joins changes without a separator.
void PageServiceWorkerHostImpl::AddChange(const std::string& what,
                                          int64_t version_id,
                                          const std::string& state,
                                          const GURL& scope,
                                          bool gone) {
  if (!watching_ || !watched_context_ ||
      !SameOrigin(watched_origin_, url::Origin::Create(scope))) {
    return;
  }
  std::vector<std::string> change = {
      what, version_id >= 0 ? std::to_string(version_id) : std::string(),
      state};
  if (gone) {
    change.push_back(scope.spec());
    // Three strings and the scope make 4, and nine empty ones bring it to 13. The context is not
    // asked, so the result does not depend on whether it has already forgotten the registration.
    change.resize(change.size() + 9);
  } else {
    // Read at the time of the event, so a change delivered late still shows the registration as it
    // was then.
    AppendRegistration(*watched_context_, scope, &change);
  }
  Pending pending;
  pending.change = std::move(change);
  pending_.push_back(std::move(pending));
  FlushChanges();
}

// Sends what the queue's order allows. For change A, change B, answer R, change C, a waiting watch
// gets A and B as 26 strings, then R runs, and C stays until the next Watch.
void PageServiceWorkerHostImpl::FlushChanges() {
  auto run_replies = [this] {
    while (!pending_.empty() && pending_.front().reply) {
      // Taken off the queue before it runs, because an answer may lead back into this object and
      // alter the queue.
      base::OnceClosure reply = std::move(pending_.front().reply);
      pending_.pop_front();
      std::move(reply).Run();
    }
  };
  run_replies();
  // Changes need a waiting watch; without one they stay queued and hold back the answers behind
  // them.
  if (!watch_ || pending_.empty()) {
    return;
  }
  // The changes up to the first answer held behind them, then that answer.
  std::vector<std::string> changes;
  while (!pending_.empty() && !pending_.front().reply) {
    changes.insert(changes.end(), pending_.front().change.begin(),
                   pending_.front().change.end());
    pending_.pop_front();
  }
  // Uses up the watch, so later changes wait for a new call.
  std::move(watch_).Run(Host::kStatusOk, changes);
  run_replies();
}

void PageServiceWorkerHostImpl::Reply(Callback callback,
                                      uint32_t status,
                                      std::vector<std::string> values) {
  // Any entry holds the answer back, an older answer included, so answers keep their order too.
  // Without a watch no changes are queued and answers go out at once.
  if (pending_.empty()) {
    std::move(callback).Run(status, values);
    return;
  }
  Pending pending;
  // Status and values are fixed now and are not refreshed when the answer is finally sent.
  pending.reply = base::BindOnce(
      [](Callback callback, uint32_t status, std::vector<std::string> values) {
        std::move(callback).Run(status, values);
      },
      std::move(callback), status, std::move(values));
  pending_.push_back(std::move(pending));
}

}  // namespace content
