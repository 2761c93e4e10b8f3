#include "platform/content/browser/web_contents_impl.h"

#include <openssl/evp.h>

#include <utility>

#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/content/public/browser/web_contents_delegate.h"
#include "platform/content/public/common/content_client.h"

namespace content {
namespace {

DocumentCommitter* g_document_committer = nullptr;

int NextProcessId() {
  static int next_id = 0;
  return ++next_id;
}

int NextRoutingId() {
  static int next_id = 0;
  return ++next_id;
}

int NextFrameTreeNodeId() {
  static int next_id = 0;
  return ++next_id;
}

int64_t NextNavigationId() {
  static int64_t next_id = 0;
  return ++next_id;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 +
                                      HexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// The payload of "data:[type][;base64],payload"; false when malformed.
bool ReadDataUrl(const GURL& url, std::string* body) {
  std::string_view rest = std::string_view(url.spec()).substr(5);
  size_t comma = rest.find(',');
  if (comma == std::string_view::npos) {
    return false;
  }
  std::string_view header = rest.substr(0, comma);
  std::string payload = PercentDecode(rest.substr(comma + 1));
  if (size_t hash = payload.find('#'); hash != std::string::npos) {
    payload.resize(hash);
  }
  if (!header.ends_with(";base64")) {
    *body = std::move(payload);
    return true;
  }
  std::erase_if(payload, [](char c) { return c == ' ' || c == '\n'; });
  if (payload.size() % 4 != 0) {
    return false;
  }
  std::string decoded(payload.size() / 4 * 3, '\0');
  int size =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                      reinterpret_cast<const unsigned char*>(payload.data()),
                      static_cast<int>(payload.size()));
  if (size < 0) {
    return false;
  }
  // The block decoder counts padding as bytes.
  size -= static_cast<int>(payload.ends_with("==")  ? 2
                           : payload.ends_with("=") ? 1
                                                    : 0);
  decoded.resize(static_cast<size_t>(size));
  *body = std::move(decoded);
  return true;
}

// A scheme none of the loaders serves: another application's.
bool IsExternalScheme(const GURL& url) {
  return url.is_valid() && !url.SchemeIs("file") && !url.SchemeIs("data") &&
         !url.SchemeIs("about") && !url.SchemeIs("http") &&
         !url.SchemeIs("https") && !url.SchemeIs("blob");
}

// The body at `url`, or a network error code.
int LoadBody(const GURL& url, std::string* body) {
  if (url.SchemeIs("file")) {
    base::FilePath path(PercentDecode(url.path()));
    return base::ReadFileToString(path, body) ? net::OK
                                              : net::ERR_FILE_NOT_FOUND;
  }
  if (url.SchemeIs("data")) {
    return ReadDataUrl(url, body) ? net::OK : net::ERR_INVALID_URL;
  }
  if (url.spec() == "about:blank") {
    body->clear();
    return net::OK;
  }
  return net::ERR_UNKNOWN_URL_SCHEME;
}

// Stands in for a renderer: the document reports that its content loaded
// and that it finished loading, each in a later task.
void CommitWithoutRenderer(RenderFrameHost* frame) {
  RenderProcessHost* process = frame->GetProcess();
  const int process_id = process->GetID();
  const int routing_id = frame->GetRoutingID();
  auto report = [](int process_id, int routing_id, bool loaded) {
    RenderFrameHost* frame = RenderFrameHost::FromID(process_id, routing_id);
    WebContents* contents = WebContents::FromRenderFrameHost(frame);
    if (!contents) {
      return;
    }
    if (loaded) {
      contents->OnDocumentLoaded(frame);
    } else {
      contents->OnDocumentContentLoaded(frame);
    }
  };
  auto runner = base::SequencedTaskRunner::GetCurrentDefault();
  runner->PostTask(FROM_HERE,
                   base::BindOnce(report, process_id, routing_id, false));
  runner->PostTask(FROM_HERE,
                   base::BindOnce(report, process_id, routing_id, true));
}

}  // namespace

void SetDocumentCommitter(DocumentCommitter* committer) {
  g_document_committer = committer;
}

// static
std::unique_ptr<WebContents> WebContents::Create(const CreateParams& params) {
  return std::make_unique<WebContentsImpl>(params);
}

RenderProcessHostImpl::RenderProcessHostImpl(BrowserContext* browser_context)
    : RenderProcessHostImpl(NextProcessId(), browser_context) {}

RenderProcessHostImpl::RenderProcessHostImpl(int id,
                                             BrowserContext* browser_context)
    : RenderProcessHost(id), id_(id), browser_context_(browser_context) {}

RenderProcessHostImpl::~RenderProcessHostImpl() {
  for (RenderProcessHostObserver& observer : observers_) {
    observer.RenderProcessHostDestroyed(this);
  }
}

void RenderProcessHostImpl::AddObserver(RenderProcessHostObserver* observer) {
  observers_.AddObserver(observer);
}

void RenderProcessHostImpl::ProcessExited(
    const ChildProcessTerminationInfo& info) {
  for (RenderProcessHostObserver& observer : observers_) {
    observer.RenderProcessExited(this, info);
  }
}

void RenderProcessHostImpl::RemoveObserver(
    RenderProcessHostObserver* observer) {
  observers_.RemoveObserver(observer);
}

RenderFrameHostImpl::RenderFrameHostImpl(RenderProcessHostImpl* process,
                                         RenderFrameHostImpl* parent,
                                         int frame_tree_node_id)
    : RenderFrameHost(process->GetID(), NextRoutingId()),
      process_(process),
      parent_(parent),
      frame_tree_node_id_(frame_tree_node_id) {}

RenderFrameHostImpl::~RenderFrameHostImpl() = default;

int RenderFrameHostImpl::GetRoutingID() const {
  return GetGlobalId().second;
}

NavigationRequest::NavigationRequest(
    int64_t navigation_id,
    WebContentsImpl* web_contents,
    const NavigationController::LoadURLParams& params,
    RenderFrameHostImpl* frame_host)
    : NavigationHandle(navigation_id,
                       web_contents,
                       params.url,
                       frame_host->GetParent() == nullptr,
                       frame_host->frame_tree_node_id(),
                       params.is_renderer_initiated),
      params_(params),
      contents_(web_contents) {
  referrer_ = params.referrer;
}

NavigationRequest::~NavigationRequest() = default;

void NavigationRequest::OnReceiveResponse(
    network::mojom::URLResponseHeadPtr head,
    mojo::ScopedDataPipeConsumerHandle body) {
  has_response_ = true;
  // The stand-in's loads deliver the whole body with the head.
  std::string bytes;
  char buffer[4096];
  for (;;) {
    size_t size = sizeof(buffer);
    if (body.ReadData(buffer, &size) != mojo::MOJO_RESULT_OK) {
      break;
    }
    bytes.append(buffer, size);
  }
  contents_->OnHttpResponse(this, *head, std::move(bytes));
}

void NavigationRequest::OnComplete(
    const network::mojom::URLLoaderCompletionStatus& status) {
  if (!has_response_ && status.error_code != net::OK) {
    contents_->OnHttpFailed(this, status.error_code);
  }
}

WebContentsImpl::WebContentsImpl(const CreateParams& params)
    : browser_context_(params.browser_context),
      process_(std::make_unique<RenderProcessHostImpl>(params.browser_context)),
      main_frame_(
          std::make_unique<RenderFrameHostImpl>(process_.get(),
                                                nullptr,
                                                NextFrameTreeNodeId())) {
  AttachFrame(main_frame_.get());
  process_->AddObserver(this);
}

WebContentsImpl::~WebContentsImpl() {
  being_destroyed_ = true;
  NotifyDestroyed();
  navigation_.reset();
  DetachFrame(main_frame_.get());
  process_->RemoveObserver(this);
}

void WebContentsImpl::OnDocumentBeforeUnload(RenderFrameHost* frame,
                                             bool proceed) {
  if (frame == main_frame_.get()) {
    before_unload_answer_ = proceed;
  }
}

bool WebContentsImpl::NeedToFireBeforeUnloadOrUnloadEvents() {
  return before_unload_answer_.has_value();
}

void WebContentsImpl::DispatchBeforeUnload() {
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](base::WeakPtr<WebContentsImpl> contents) {
            if (!contents) {
              return;
            }
            bool proceed = contents->before_unload_answer_.value_or(true);
            // A handler's answer goes past the delegate, which may hold the
            // page back.
            if (WebContentsDelegate* delegate = contents->GetDelegate();
                delegate && contents->before_unload_answer_.has_value()) {
              const bool answer = proceed;
              delegate->BeforeUnloadFired(contents.get(), answer, &proceed);
              if (!contents) {
                return;
              }
            }
            if (proceed) {
              if (WebContentsDelegate* delegate = contents->GetDelegate()) {
                delegate->CloseContents(contents.get());
              }
              return;
            }
            for (WebContentsObserver& observer : contents->observers()) {
              observer.BeforeUnloadDialogCancelled();
            }
          },
          weak_factory_.GetWeakPtr()));
}

void WebContentsImpl::RenderProcessExited(
    RenderProcessHost* /*host*/,
    const ChildProcessTerminationInfo& info) {
  if (info.status == TerminationStatus::kNormalTermination ||
      info.status == TerminationStatus::kStillRunning) {
    return;
  }
  crashed_error_code_ = info.exit_code;
  for (WebContentsObserver& observer : observers()) {
    observer.PrimaryMainFrameRenderProcessGone(info.status);
  }
}

RendererPreferences* WebContentsImpl::GetMutableRendererPrefs() {
  return &renderer_prefs_;
}

RenderFrameHost* WebContentsImpl::GetPrimaryMainFrame() const {
  return main_frame_.get();
}

const GURL& WebContentsImpl::GetLastCommittedURL() const {
  if (last_committed_index_ < 0) {
    return WebContents::GetLastCommittedURL();
  }
  return entries_[static_cast<size_t>(last_committed_index_)]->GetURL();
}

std::u16string WebContentsImpl::GetTitle() const {
  if (last_committed_index_ < 0) {
    return std::u16string();
  }
  const NavigationEntry& entry =
      *entries_[static_cast<size_t>(last_committed_index_)];
  if (!entry.GetTitle().empty()) {
    return entry.GetTitle();
  }
  return base::UTF8ToUTF16(entry.GetURL().spec());
}

void WebContentsImpl::Stop() {
  if (navigation_) {
    navigation_->net_error_code_ = net::ERR_ABORTED;
    FinishNavigation(navigation_.get());
  }
  document_loading_ = false;
  StopLoadingIfIdle();
}

base::WeakPtr<NavigationHandle> WebContentsImpl::LoadURLWithParams(
    const LoadURLParams& params) {
  if (navigation_) {
    // A new navigation replaces the one in flight.
    navigation_->net_error_code_ = net::ERR_ABORTED;
    FinishNavigation(navigation_.get());
  }
  document_loading_ = false;
  auto request = std::make_unique<NavigationRequest>(NextNavigationId(), this,
                                                     params, main_frame_.get());
  const GURL& current = GetLastCommittedURL();
  request->same_document_ =
      current.is_valid() && params.url.has_ref() &&
      params.load_type != LOAD_TYPE_HTTP_POST &&
      params.reload_type == ReloadType::NONE &&
      current.GetWithoutRef() == params.url.GetWithoutRef();
  pending_entry_ =
      std::make_unique<NavigationEntry>(params.url, params.transition_type);
  request->entry_ = pending_entry_.get();
  navigation_ = std::move(request);
  PostStep(&WebContentsImpl::StartNavigation, navigation_.get());
  return navigation_->GetWeakPtr();
}

void WebContentsImpl::DiscardNonCommittedEntries() {
  if (navigation_) {
    navigation_->entry_ = nullptr;
  }
  pending_entry_.reset();
}

NavigationEntry* WebContentsImpl::GetLastCommittedEntry() {
  if (last_committed_index_ < 0) {
    return nullptr;
  }
  return entries_[static_cast<size_t>(last_committed_index_)].get();
}

NavigationEntry* WebContentsImpl::GetPendingEntry() {
  return pending_entry_.get();
}

int WebContentsImpl::GetEntryCount() const {
  return static_cast<int>(entries_.size());
}

void WebContentsImpl::PostStep(
    void (WebContentsImpl::*step)(base::WeakPtr<NavigationRequest>),
    NavigationRequest* request) {
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](base::WeakPtr<WebContentsImpl> contents,
             void (WebContentsImpl::*step)(base::WeakPtr<NavigationRequest>),
             base::WeakPtr<NavigationRequest> request) {
            if (contents && request) {
              ((*contents).*step)(request);
            }
          },
          weak_factory_.GetWeakPtr(), step, request->GetWeakPtr()));
}

void WebContentsImpl::StartLoadingIfIdle() {
  if (is_loading_) {
    return;
  }
  is_loading_ = true;
  for (WebContentsObserver& observer : observers()) {
    observer.DidStartLoading();
  }
}

void WebContentsImpl::StopLoadingIfIdle() {
  if (!is_loading_ || navigation_ || document_loading_) {
    return;
  }
  is_loading_ = false;
  for (WebContentsObserver& observer : observers()) {
    observer.DidStopLoading();
  }
}

void WebContentsImpl::StartNavigation(
    base::WeakPtr<NavigationRequest> request) {
  base::WeakPtr<WebContentsImpl> self = weak_factory_.GetWeakPtr();
  StartLoadingIfIdle();
  if (!self || !request) {
    return;
  }
  for (WebContentsObserver& observer : observers()) {
    observer.DidStartNavigation(request.get());
  }
  if (!self || !request) {
    return;
  }
  if (request->same_document_) {
    PostStep(&WebContentsImpl::CommitNavigation, request.get());
    return;
  }
  if (ContentBrowserClient* client =
          GetContentClient() ? GetContentClient()->browser() : nullptr) {
    request->throttles_ = client->CreateThrottlesForNavigation(request.get());
  }
  if (!RunThrottles(request.get(), &NavigationThrottle::WillStartRequest)) {
    return;
  }
  PostStep(&WebContentsImpl::LoadResponse, request.get());
}

void WebContentsImpl::LoadResponse(base::WeakPtr<NavigationRequest> request) {
  if (request->GetURL().SchemeIs("http") ||
      request->GetURL().SchemeIs("https")) {
    StartHttpLoad(request.get());
    return;
  }
  if (IsExternalScheme(request->GetURL()) &&
      HandOutExternalUrl(request.get())) {
    return;
  }
  request->net_error_code_ = LoadBody(request->GetURL(), &request->body_);
  if (request->net_error_code_ == net::OK &&
      !RunThrottles(request.get(), &NavigationThrottle::WillProcessResponse)) {
    return;
  }
  PostStep(&WebContentsImpl::CommitNavigation, request.get());
}

bool WebContentsImpl::HandOutExternalUrl(NavigationRequest* request) {
  ContentBrowserClient* client =
      GetContentClient() ? GetContentClient()->browser() : nullptr;
  if (!client ||
      !client->HandleExternalProtocol(
          request->GetURL(),
          base::BindRepeating([](base::WeakPtr<WebContentsImpl> contents)
                                  -> WebContents* { return contents.get(); },
                              weak_factory_.GetWeakPtr()),
          main_frame_ ? main_frame_->frame_tree_node_id() : -1,
          request->params().has_user_gesture, main_frame_.get())) {
    return false;
  }
  // Another application opens it; this page stays as it was.
  base::WeakPtr<WebContentsImpl> self = weak_factory_.GetWeakPtr();
  request->net_error_code_ = net::ERR_ABORTED;
  FinishNavigation(request);
  if (self) {
    document_loading_ = false;
    StopLoadingIfIdle();
  }
  return true;
}

void WebContentsImpl::StartHttpLoad(NavigationRequest* request) {
  network::mojom::NetworkContext* network_context =
      browser_context_
          ? browser_context_->GetDefaultStoragePartition()->GetNetworkContext()
          : nullptr;
  if (!network_context) {
    OnHttpFailed(request, net::ERR_FAILED);
    return;
  }
  auto factory_params =
      std::make_unique<network::mojom::URLLoaderFactoryParams>();
  factory_params->process_id = process_->GetID();
  request->factory_ =
      network_context->CreateURLLoaderFactory(std::move(factory_params));
  network::ResourceRequest resource_request;
  resource_request.url = request->GetURL();
  if (request->GetReferrer().url.is_valid()) {
    resource_request.headers.SetHeader("Referer",
                                       request->GetReferrer().url.spec());
  }
  if (!GetUserAgentOverride().empty()) {
    resource_request.headers.SetHeader("User-Agent", GetUserAgentOverride());
  }
  request->has_response_ = false;
  request->loader_ =
      request->factory_->CreateLoaderAndStart(0, 0, resource_request, request);
}

void WebContentsImpl::OnHttpResponse(
    NavigationRequest* request,
    const network::mojom::URLResponseHead& head,
    std::string body) {
  const int code = head.headers ? head.headers->response_code() : -1;
  std::string location;
  if (code >= 300 && code < 400 && head.headers &&
      head.headers->GetNormalizedHeader("Location", &location)) {
    GURL target(location);
    if (!target.is_valid() && location.starts_with('/')) {
      const GURL& current = request->GetURL();
      target =
          GURL(current.scheme() + "://" + current.host() +
               (current.port().empty() ? "" : ":" + current.port()) + location);
    }
    request->url_ = target;
    base::WeakPtr<WebContentsImpl> self = weak_factory_.GetWeakPtr();
    base::WeakPtr<NavigationRequest> weak_request = request->GetWeakPtr();
    for (WebContentsObserver& observer : observers()) {
      observer.DidRedirectNavigation(request);
    }
    if (!self || !weak_request ||
        !RunThrottles(request, &NavigationThrottle::WillRedirectRequest)) {
      return;
    }
    PostStep(&WebContentsImpl::LoadResponse, request);
    return;
  }
  request->response_code_ = code;
  request->status_text_ = head.headers ? head.headers->GetStatusText() : "";
  request->body_ = std::move(body);
  if (!RunThrottles(request, &NavigationThrottle::WillProcessResponse)) {
    return;
  }
  PostStep(&WebContentsImpl::CommitNavigation, request);
}

void WebContentsImpl::OnHttpFailed(NavigationRequest* request, int error_code) {
  request->net_error_code_ = error_code;
  PostStep(&WebContentsImpl::CommitNavigation, request);
}

void WebContentsImpl::CommitNavigation(
    base::WeakPtr<NavigationRequest> request) {
  base::WeakPtr<WebContentsImpl> self = weak_factory_.GetWeakPtr();
  request->frame_host_ = main_frame_.get();
  if (!request->same_document_) {
    for (WebContentsObserver& observer : observers()) {
      observer.ReadyToCommitNavigation(request.get());
    }
    if (!self || !request) {
      return;
    }
  }
  // The entry takes the URL the redirects ended at.
  pending_entry_.reset();
  auto entry = std::make_unique<NavigationEntry>(
      request->GetURL(), request->params().transition_type);
  entries_.resize(static_cast<size_t>(last_committed_index_ + 1));
  entries_.push_back(std::move(entry));
  last_committed_index_ = static_cast<int>(entries_.size()) - 1;
  request->entry_ = entries_.back().get();
  request->committed_ = true;
  request->error_page_ = request->net_error_code_ != net::OK;
  main_frame_->set_last_committed_url(request->GetURL());

  LoadCommittedDetails details;
  details.entry = request->entry_;
  details.is_same_document = request->same_document_;
  details.is_main_frame = request->IsInMainFrame();
  for (WebContentsObserver& observer : observers()) {
    observer.NavigationEntryCommitted(details);
  }
  if (!self || !request) {
    return;
  }
  const bool same_document = request->same_document_;
  const bool error_page = request->error_page_;
  const GURL url = request->GetURL();
  std::string body = std::move(request->body_);
  FinishNavigation(request.get());
  if (!self) {
    return;
  }
  if (same_document || error_page || navigation_) {
    StopLoadingIfIdle();
    return;
  }
  document_loading_ = true;
  title_received_ = false;
  if (g_document_committer) {
    g_document_committer->CommitDocument(main_frame_.get(), url,
                                         std::move(body));
  } else {
    CommitWithoutRenderer(main_frame_.get());
  }
}

bool WebContentsImpl::RunThrottles(NavigationRequest* request,
                                   ThrottleCall call) {
  base::WeakPtr<NavigationRequest> weak_request = request->GetWeakPtr();
  for (size_t i = 0; i < request->throttles_.size(); ++i) {
    NavigationThrottle::ThrottleCheckResult result =
        ((*request->throttles_[i]).*call)();
    if (!weak_request) {
      return false;
    }
    if (result.action() == NavigationThrottle::CANCEL) {
      request->net_error_code_ = result.net_error_code();
      base::WeakPtr<WebContentsImpl> self = weak_factory_.GetWeakPtr();
      FinishNavigation(request);
      if (self) {
        StopLoadingIfIdle();
      }
      return false;
    }
  }
  return true;
}

void WebContentsImpl::FinishNavigation(NavigationRequest* request) {
  // Take the navigation out first: observers may start another.
  std::unique_ptr<NavigationRequest> owned;
  if (navigation_.get() == request) {
    owned = std::move(navigation_);
  }
  if (!request->committed_) {
    if (pending_entry_.get() == request->entry_) {
      pending_entry_.reset();
    }
    request->entry_ = nullptr;
  }
  base::WeakPtr<WebContentsImpl> self = weak_factory_.GetWeakPtr();
  for (WebContentsObserver& observer : observers()) {
    observer.DidFinishNavigation(request);
    if (!self) {
      return;
    }
  }
}

void WebContentsImpl::OnDocumentTitle(RenderFrameHost* frame,
                                      std::u16string title) {
  NavigationEntry* entry = GetLastCommittedEntry();
  if (frame != main_frame_.get() || !entry) {
    return;
  }
  title_received_ = true;
  entry->SetTitle(std::move(title));
  for (WebContentsObserver& observer : observers()) {
    observer.TitleWasSet(entry);
  }
}

void WebContentsImpl::OnDocumentContentLoaded(RenderFrameHost* frame) {
  base::WeakPtr<WebContentsImpl> self = weak_factory_.GetWeakPtr();
  NavigationEntry* entry = GetLastCommittedEntry();
  if (frame == main_frame_.get() && entry && !title_received_) {
    // A document without a title still reports its (empty) title.
    title_received_ = true;
    for (WebContentsObserver& observer : observers()) {
      observer.TitleWasSet(entry);
    }
    if (!self) {
      return;
    }
  }
  for (WebContentsObserver& observer : observers()) {
    observer.DOMContentLoaded(frame);
  }
}

void WebContentsImpl::OnDocumentFavicons(RenderFrameHost* frame,
                                         const std::vector<FaviconURL>& icons) {
  for (WebContentsObserver& observer : observers()) {
    observer.DidUpdateFaviconUrl(frame, icons);
  }
}

void WebContentsImpl::OnDocumentLoaded(RenderFrameHost* frame) {
  base::WeakPtr<WebContentsImpl> self = weak_factory_.GetWeakPtr();
  const GURL url = frame->GetLastCommittedURL();
  for (WebContentsObserver& observer : observers()) {
    observer.DidFinishLoad(frame, url);
  }
  if (!self || frame != main_frame_.get()) {
    return;
  }
  document_loading_ = false;
  StopLoadingIfIdle();
}

void WebContentsImpl::NavigateFromPage(RenderFrameHost* frame,
                                       const GURL& url) {
  if (frame != main_frame_.get()) {
    return;
  }
  LoadURLParams params(url);
  params.is_renderer_initiated = true;
  LoadURLWithParams(params);
}

}  // namespace content
