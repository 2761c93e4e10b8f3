/*
 * Drives navigations through a tree of frames and connects the frames to their renderer processes.
 * LoadURLWithParams puts a NavigationRequest on a frame's node; posted steps take it through
 * StartNavigation, LoadResponse and CommitNavigation, and CommitDocument sends the document to the
 * renderer. A node owns its current host, at times a speculative host in another process, and the
 * navigation in flight; replaced hosts wait in a retired list until a later task. Observers,
 * throttles and delegates may destroy the contents or the request, so the long methods hold weak
 * pointers and test them after such calls.
 */
#include "platform/content/browser/web_contents_impl.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/json/json_reader.h"
#include "platform/base/json/json_writer.h"
#include "platform/base/location.h"
#include "platform/base/no_destructor.h"
#include "platform/base/platform_journal.h"
#include "platform/base/strings/string_split.h"
#include "platform/base/strings/string_util.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/blink/public/common/dom_storage/dom_storage_ipc.h"
#include "platform/blink/public/common/notifications/notification_service_ipc.h"
#include "platform/blink/public/common/websockets/websocket_connector_ipc.h"
#include "platform/content/browser/cache_storage/cache_storage_context.h"
#include "platform/content/browser/dedicated_worker_targets.h"
#include "platform/content/browser/document_referrer.h"
#include "platform/content/browser/notification_service_host.h"
#include "platform/content/browser/page_input_routing.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/browser/devtools_agent_host.h"
#include "platform/content/public/browser/download_manager.h"
#include "platform/content/public/browser/file_url_loader.h"
#include "platform/content/public/browser/print_view_manager_base.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/content/public/browser/web_contents_delegate.h"
#include "platform/content/public/browser/websocket_connector.h"
#include "platform/content/public/common/content_client.h"
#include "platform/content/public/common/web_preferences.h"
#include "platform/network/net/base/data_url.h"
#include "platform/network/net/base/filename_util.h"
#include "platform/network/net/base/mime_util.h"
#include "platform/network/net/http/http_util.h"
#include "platform/ui/display/screen.h"

namespace content {

using ReferrerPolicy = network::mojom::ReferrerPolicy;

namespace {

// A response that asks to be saved rather than shown.
bool IsAttachment(const network::mojom::URLResponseHead& head) {
  std::string disposition;
  if (!head.headers ||
      !head.headers->GetNormalizedHeader("Content-Disposition", &disposition)) {
    return false;
  }
  const size_t start = disposition.find_first_not_of(" \t");
  if (start == std::string::npos) {
    return false;
  }
  constexpr std::string_view kAttachment = "attachment";
  // Compares the first word without regard to case and then looks at what follows it. "Attachment;
  // filename=a.txt" matches because ';' stands at `after`; "attachments" fails on the extra
  // letter. For a shorter value the comparison with kAttachment fails first, so `after` is not
  // used as an index past the end.
  std::string type = disposition.substr(start, kAttachment.size());
  for (char& c : type) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  const size_t after = start + kAttachment.size();
  return type == kAttachment &&
         (after == disposition.size() || disposition[after] == ';' ||
          disposition[after] == ' ' || disposition[after] == '\t');
}

}  // namespace
namespace {

// Not owned. While set, CommitDocument gives documents to it and leaves the renderer process out;
// null brings the usual path back.
DocumentCommitter* g_document_committer = nullptr;

#if defined(VIREO_TESTING)
RenderFrameHostImpl::InterfaceBinderForTesting& TestInterfaceBinder() {
  static base::NoDestructor<RenderFrameHostImpl::InterfaceBinderForTesting>
      binder;
  return *binder;
}
#endif

// One counter serves the frames of all contents in the process, so a node id names one frame
// anywhere. Ids start at 1, which keeps 0 free for "no opener" and negative numbers free for "the
// main frame" in LoadURLWithParams.
int NextFrameTreeNodeId() {
  static int next_id = 0;
  return ++next_id;
}

int64_t NextNavigationId() {
  static int64_t next_id = 0;
  return ++next_id;
}

// The payload of "data:[type][;base64],payload"; false when malformed.
bool ReadDataUrl(const GURL& url, std::string* body) {
  std::string mime_type;
  std::string charset;
  return net::DataURL::Parse(url, &mime_type, &charset, body);
}

// The MIME type of what `LoadBody` reads at `url`.
std::string MimeTypeOfBody(const GURL& url) {
  // A file's type comes from its path and a data URL's from the URL itself. Whatever gives no
  // type, such as an unknown file extension, about:blank or a failed parse, counts as text/html.
  std::string type;
  if (url.SchemeIs("file")) {
    base::FilePath path;
    if (net::FileURLToFilePath(url, &path) &&
        net::GetMimeTypeFromFile(path, &type)) {
      return type;
    }
  } else if (url.SchemeIs("data")) {
    std::string charset;
    std::string body;
    if (net::DataURL::Parse(url, &type, &charset, &body) && !type.empty()) {
      return type;
    }
  }
  return "text/html";
}

// A scheme none of the loaders serves: another application's.
bool IsExternalScheme(const GURL& url) {
  return url.is_valid() && !url.SchemeIs("file") && !url.SchemeIs("data") &&
         !url.SchemeIs("about") && !url.SchemeIs("http") &&
         !url.SchemeIs("https") && !url.SchemeIs("blob");
}

// The body at `url`, or a network error code.
int LoadBody(const GURL& url, std::string* body) {
  // Reads the whole body at once and turns failure into an error code; a bad file path and an
  // unreadable file both give ERR_FILE_NOT_FOUND. Of the about: pages only about:blank is known
  // here. LoadResponse answers about:srcdoc before it gets this far when the frame has such a
  // text.
  if (url.SchemeIs("file")) {
    base::FilePath path;
    return net::FileURLToFilePath(url, &path) &&
                   base::ReadFileToString(path, body)
               ? net::OK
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
  // The tasks carry ids instead of the frame pointer, because the frame may be gone when they run.
  // FromID and FromRenderFrameHost then end in null and the report is dropped.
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
  // The two tasks run in the order they are posted, so observers hear that the content loaded
  // before they hear that the document finished.
  runner->PostTask(FROM_HERE,
                   base::BindOnce(report, process_id, routing_id, false));
  runner->PostTask(FROM_HERE,
                   base::BindOnce(report, process_id, routing_id, true));
}

// The engine's form-submit page transition.
constexpr uint32_t kFormSubmitTransition = 7;

// The body types a page's form sends: no other text reaches a header.
bool IsFormContentType(std::string_view type) {
  if (type == "application/x-www-form-urlencoded" || type == "text/plain") {
    return true;
  }
  constexpr std::string_view kMultipart = "multipart/form-data; boundary=";
  // What follows the prefix becomes part of a request header, so the boundary must have 1 to 70
  // characters, each from the plain set below. "multipart/form-data; boundary=ab12" passes; a
  // boundary with a space, a line break or a semicolon is refused.
  if (type.substr(0, kMultipart.size()) != kMultipart) {
    return false;
  }
  std::string_view boundary = type.substr(kMultipart.size());
  if (boundary.empty() || boundary.size() > 70) {
    return false;
  }
  for (char c : boundary) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                       c == '.' || c == '\'' || c == '+';
    if (!plain) {
      return false;
    }
  }
  return true;
}

// The origin the navigations a document of `host` starts come from: its
// own, or its nearest ancestor's while it holds only an about: document.
url::Origin InitiatorOriginOf(const RenderFrameHost* host) {
  // Climbs while the frame has a parent and holds no URL or an about: one. An about:blank frame
  // inside an about:srcdoc frame of a site's page so gets the page's origin. A main frame has no
  // parent and ends the climb even at about:blank, where the initial document's origin can still
  // answer.
  const RenderFrameHost* frame = host;
  while (frame->GetParent() &&
         (!frame->GetLastCommittedURL().is_valid() ||
          frame->GetLastCommittedURL().SchemeIs("about"))) {
    frame = frame->GetParent();
  }
  // A window's initial empty document has its opener's origin.
  if (std::optional<url::Origin> initial = frame->InitialDocumentOriginNow()) {
    return *initial;
  }
  return frame->GetLastCommittedOrigin();
}

// What the navigations a document of `host` starts send as their referrer:
// its URL, or its nearest ancestor's while it holds only an about:
// document, under the policy the page asked for or else its document's.
Referrer PageReferrerOf(const RenderFrameHost* host,
                        std::optional<ReferrerPolicy> asked = std::nullopt) {
  const RenderFrameHost* frame = host;
  while (frame->GetParent() &&
         (!frame->GetLastCommittedURL().is_valid() ||
          frame->GetLastCommittedURL().SchemeIs("about"))) {
    frame = frame->GetParent();
  }
  // Three sources in order of strength: the policy asked for, then the one of `host` itself, then
  // the one of the ancestor that supplies the URL. An about: frame whose own policy is the default
  // so follows the document it borrows its URL from.
  ReferrerPolicy policy =
      static_cast<const RenderFrameHostImpl*>(host)->referrer_policy();
  if (policy == ReferrerPolicy::kDefault) {
    policy = static_cast<const RenderFrameHostImpl*>(frame)->referrer_policy();
  }
  return Referrer{frame->GetLastCommittedURL(), asked.value_or(policy)};
}

}  // namespace

void SetDocumentCommitter(DocumentCommitter* committer) {
  g_document_committer = committer;
}

// static
std::unique_ptr<WebContents> WebContents::Create(const CreateParams& params) {
  // The guest delegate is set before the developer-tools host is made below, so whoever learns of
  // the contents through that host finds the delegate in place.
  auto contents = std::make_unique<WebContentsImpl>(params);
  contents->SetGuestDelegate(params.guest_delegate);
  if (params.context) {
    base::PlatformJournal::Record("content.WebContents.Create(parent view)");
  }
  // Every page is a developer-tools target from its start.
  DevToolsAgentHost::GetOrCreateFor(contents.get());
  return contents;
}

// The node id and name are copied, so they can still be read after the node is gone. Only main
// frames get a view and a view host of their own; child frames find theirs by climbing the tree in
// GetView and GetRenderViewHost.
RenderFrameHostImpl::RenderFrameHostImpl(RenderProcessHostImpl* process,
                                         FrameTreeNode* node,
                                         LifecycleState state)
    : RenderFrameHost(process->GetID(), process->GetNextRoutingID()),
      process_(process),
      node_(node),
      frame_tree_node_id_(node->frame_tree_node_id()),
      name_(node->name()),
      state_(state) {
  if (node->IsMainFrame()) {
    view_ = std::make_unique<RenderWidgetHostView>();
    view_host_ = std::make_unique<RenderViewHost>();
  }
}

RenderFrameHostImpl::~RenderFrameHostImpl() {
  FailPageSurfaces();
  // Reads the id through process_, a bare pointer. The process object must therefore outlive its
  // hosts, which is why WebContentsImpl's destructor clears the hosts before the processes.
  DedicatedWorkerTargets::FrameGone(process_->GetID(), GetRoutingID());
}

#if defined(VIREO_TESTING)
// static
void RenderFrameHostImpl::SetInterfaceBinderForTesting(
    InterfaceBinderForTesting binder) {
  TestInterfaceBinder() = std::move(binder);
}
#endif

// False for a speculative host, for one that was swapped out, and for one whose frame was removed,
// where RemoveChild has set node_ to null.
bool RenderFrameHostImpl::IsCurrentHostOfNode() const {
  return node_ && node_->current_frame_host() == this;
}

void RenderFrameHostImpl::ForEachRenderFrameHost(
    const std::function<void(RenderFrameHost*)>& visit) {
  visit(this);
  // The children hang on the node and belong to the document its current host shows. A speculative
  // or replaced host is visited alone, or the same subtree would be visited once for each host of
  // the node.
  if (!node_ || node_->current_frame_host() != this) {
    return;
  }
  for (const auto& child : node_->children()) {
    if (RenderFrameHostImpl* host = child->current_frame_host()) {
      host->ForEachRenderFrameHost(visit);
    }
  }
}

bool RenderFrameHostImpl::Reload() {
  WebContents* contents = WebContents::FromRenderFrameHost(this);
  if (!contents || !node_ || !IsCurrentHostOfNode() ||
      !last_committed_url_.is_valid()) {
    return false;
  }
  // A reload is a new load of the committed URL with the reload type set, which also keeps a URL
  // with a fragment from being treated as a move within the document. A child frame names its
  // node; a main frame leaves the id alone. The result tells whether a navigation was queued.
  NavigationController::LoadURLParams params(last_committed_url_);
  params.reload_type = NavigationController::ReloadType::NORMAL;
  if (!node_->IsMainFrame()) {
    params.frame_tree_node_id = frame_tree_node_id_;
  }
  return static_cast<bool>(
      contents->GetController()->LoadURLWithParams(params));
}

InterfaceProvider* RenderFrameHostImpl::GetRemoteInterfaces() {
  return &interfaces_;
}

void RenderFrameHostImpl::FrameInterfaces::GetInterface(
    const std::string& name,
    mojo::ScopedMessagePipeHandle pipe) {
  // Counts the request whatever becomes of it. A pipe then goes one of three ways: straight to the
  // renderer's channel, into waiting_ until Flush when renderer processes are in use but this one
  // has no channel yet, or, without renderer processes, to the test binder if one is set.
  // Otherwise the pipe closes on return.
  ++pipe_count_;
  if (mojo::AssociatedInterfaceChannel* channel =
          host_->process_->GetChannel()) {
    // The renderer holds a request for a frame it has yet to make.
    channel->GetInterfaceByName(
        mojo::AssociatedInterfaceChannel::FrameRequestName(
            name, host_->GetRoutingID()),
        std::move(pipe));
    return;
  }
  if (RenderProcessHost::run_renderer_children()) {
    waiting_.emplace_back(name, std::move(pipe));
    return;
  }
#if defined(VIREO_TESTING)
  if (TestInterfaceBinder()) {
    TestInterfaceBinder().Run(host_, name, std::move(pipe));
  }
#endif
}

blink::AssociatedInterfaceProvider*
RenderFrameHostImpl::GetRemoteAssociatedInterfaces() {
  return &associated_interfaces_;
}

mojo::PendingAssociatedEndpoint
RenderFrameHostImpl::FrameAssociatedInterfaces::NewEndpointPair(
    mojo::PendingAssociatedEndpoint* remote_end) {
  // Without a channel nothing can carry the endpoint, so both ends come back empty rather than one
  // of them waiting for a peer.
  mojo::AssociatedInterfaceChannel* channel = host_->process_->GetChannel();
  if (!channel) {
    remote_end->reset();
    return {};
  }
  return channel->NewEndpointPair(remote_end);
}

void RenderFrameHostImpl::FrameAssociatedInterfaces::GetInterface(
    const std::string& name,
    mojo::PendingAssociatedEndpoint receiver) {
  if (mojo::AssociatedInterfaceChannel* channel =
          host_->process_->GetChannel()) {
    channel->RequestFrameAssociatedInterface(name, host_->GetRoutingID(),
                                             std::move(receiver));
  }
}

void RenderFrameHostImpl::FrameInterfaces::Flush() {
  mojo::AssociatedInterfaceChannel* channel = host_->process_->GetChannel();
  if (!channel) {
    return;
  }
  // The list is swapped for an empty one before the loop, so a request queued during it is kept
  // for a later flush and none is sent twice. Without a channel the list is left as it is.
  for (auto& [name, pipe] : std::exchange(waiting_, {})) {
    channel->GetInterfaceByName(
        mojo::AssociatedInterfaceChannel::FrameRequestName(
            name, host_->GetRoutingID()),
        std::move(pipe));
  }
}

void RenderFrameHostImpl::OnRendererFrameCreated() {
  // Runs right after CreateFrame was sent, so the renderer learns of the frame before the
  // interface requests that were held for it.
  interfaces_.Flush();
}

void RenderFrameHostImpl::ExecuteJavaScriptInWorld(
    const std::u16string& script,
    int32_t world_id,
    bool has_user_gesture,
    bool wait_for_promise,
    bool honor_js_content_settings,
    JavaScriptResultCallback callback) {
  // The number ties the renderer's answer to its callback in OnScriptResult. It is raised for
  // method calls too, so no two calls of this host share one until the 32-bit counter wraps.
  const uint32_t request = ++last_script_request_;
  uint32_t flags =
      (has_user_gesture ? mojom::kScriptRunUserGesture : 0) |
      (wait_for_promise ? mojom::kScriptRunWaitForPromise : 0) |
      (honor_js_content_settings ? mojom::kScriptRunHonorSettings : 0);
  // If the process does not take the script, the base class deals with the call and its callback,
  // and script_callbacks_ gets no entry that would wait for an answer.
  if (!process_->RunScript(GetRoutingID(), request, world_id, flags,
                           base::UTF16ToUTF8(script))) {
    RenderFrameHost::ExecuteJavaScriptInWorld(
        script, world_id, has_user_gesture, wait_for_promise,
        honor_js_content_settings, std::move(callback));
    return;
  }
  script_callbacks_[request] = std::move(callback);
}

void RenderFrameHostImpl::ExecuteJavaScriptMethod(
    const std::u16string& object_name,
    const std::u16string& method_name,
    base::Value::List arguments,
    JavaScriptResultCallback callback) {
  std::vector<std::string> texts;
  texts.reserve(arguments.size());
  uint32_t text_arguments = 0;
  for (size_t i = 0; i < arguments.size(); ++i) {
    // Strings travel as raw text and other values as JSON, with bit i of text_arguments marking
    // argument i as text. For ("a", 5, "b") the texts are "a", "5" and "b" and the mask is binary
    // 101, that is 5. From the 33rd argument on there is no bit left, so a string there goes as
    // JSON with its quotes.
    std::string* text = arguments[i].GetIfString();
    if (text && i < 32) {
      text_arguments |= uint32_t{1} << i;
      texts.push_back(std::move(*text));
    } else {
      std::string json;
      base::JSONWriter::Write(arguments[i], &json);
      texts.push_back(std::move(json));
    }
  }
  const uint32_t request = ++last_script_request_;
  // Views into `texts`, which must not be changed between here and the call below.
  const std::vector<std::string_view> views(texts.begin(), texts.end());
  if (!process_->CallMethod(GetRoutingID(), request, /*world_id=*/0,
                            text_arguments, base::UTF16ToUTF8(object_name),
                            base::UTF16ToUTF8(method_name), views)) {
    // The arguments are left out because their strings may already have been moved into `texts`.
    RenderFrameHost::ExecuteJavaScriptMethod(object_name, method_name, {},
                                             std::move(callback));
    return;
  }
  script_callbacks_[request] = std::move(callback);
}

void RenderFrameHostImpl::CallJavaScriptMethodWithTexts(
    const std::u16string& object_name,
    const std::u16string& method_name,
    const std::vector<std::string_view>& texts) {
  // The mask has 32 bits, so longer lists go to the base class. Since the arguments here are all
  // texts, n of them set the lowest n bits: 3 texts give (1 << 3) - 1 = 7. Exactly 32 needs its
  // own case, because shifting a 32-bit value by 32 is undefined in C++.
  if (texts.size() > 32) {
    RenderFrameHost::CallJavaScriptMethodWithTexts(object_name, method_name,
                                                   texts);
    return;
  }
  // Written straight from the caller's bytes into the message; nobody
  // waits for the answer.
  const uint32_t text_arguments =
      texts.size() == 32 ? ~uint32_t{0} : (uint32_t{1} << texts.size()) - 1;
  process_->CallMethod(GetRoutingID(), ++last_script_request_, /*world_id=*/0,
                       text_arguments, base::UTF16ToUTF8(object_name),
                       base::UTF16ToUTF8(method_name), texts);
}

void RenderFrameHostImpl::OnScriptResult(
    uint32_t request,
    bool success,
    const std::string& json,
    const std::vector<std::string>& error_parts) {
  // An answer without a stored callback is ignored. CallJavaScriptMethodWithTexts stores none, so
  // its answers end here, as does a second answer to the same request.
  auto found = script_callbacks_.find(request);
  if (found == script_callbacks_.end()) {
    return;
  }
  // Taken out of the map before it runs: the callback may run further scripts, which changes the
  // map, or remove this frame.
  JavaScriptResultCallback callback = std::move(found->second);
  script_callbacks_.erase(found);
  if (!success && error_parts.size() == 3) {
    std::move(callback).Run(
        JavaScriptExecutionResultType::kErrorException,
        base::Value(base::Value::Dict()
                        .Set(kScriptErrorNameKey, error_parts[0])
                        .Set(kScriptErrorMessageKey, error_parts[1])
                        .Set(kScriptErrorStackKey, error_parts[2])));
    return;
  }
  // JSON that cannot be read becomes an empty value, and `success` alone decides the result type.
  // A failure without its three error parts is reported as kException together with whatever value
  // came.
  std::optional<base::Value> value = base::JSONReader::Read(json);
  std::move(callback).Run(success ? JavaScriptExecutionResultType::kSuccess
                                  : JavaScriptExecutionResultType::kException,
                          value ? std::move(*value) : base::Value());
}

void RenderFrameHostImpl::BindAssociatedInterface(
    const std::string& name,
    mojo::PendingAssociatedEndpoint endpoint) {
  // The engine's own interfaces of a frame come before the embedder's.
  if (name == blink::mojom::NotificationService::Name_) {
    notification_service_ =
        std::make_unique<NotificationServiceHost>(this, std::move(endpoint));
    return;
  }
  if (name == blink::mojom::DomStorage::Name_) {
    BindDOMStorage(std::move(endpoint));
    return;
  }
  if (name == blink::mojom::IndexedDB::Name_) {
    BindIndexedDB(std::move(endpoint));
    return;
  }
  // The registry is made at the first name that is not the engine's own and kept for the life of
  // the host, so the embedder registers its binders once per host and not once per document.
  if (!associated_registry_) {
    associated_registry_ =
        std::make_unique<blink::AssociatedInterfaceRegistry>();
    if (ContentBrowserClient* client =
            GetContentClient() ? GetContentClient()->browser() : nullptr) {
      client->RegisterAssociatedInterfaceBindersForRenderFrameHost(
          *this, *associated_registry_);
    }
  }
  // An endpoint nobody takes is dropped, which the renderer hears.
  associated_registry_->TryBindInterface(name, &endpoint);
}

void RenderFrameHostImpl::BindDOMStorage(
    mojo::PendingAssociatedEndpoint endpoint) {
  // The old document's interface goes first: its writes arrived before.
  dom_storage_.reset();
  auto* contents =
      static_cast<WebContentsImpl*>(WebContents::FromRenderFrameHost(this));
  BrowserContext* browser_context = process_->GetBrowserContext();
  if (!contents || !browser_context) {
    return;
  }
  auto* context = static_cast<DOMStorageContextImpl*>(
      browser_context->GetDefaultStoragePartition()->GetDOMStorageContext());
  // The session namespace belongs to the contents and not to the frame, so the frames of one page
  // share their session storage. SessionStorageNamespace creates it at the first request.
  dom_storage_ = std::make_unique<DOMStorageHost>(
      this, context, contents->SessionStorageNamespace(context),
      std::move(endpoint));
}

void RenderFrameHostImpl::BindIndexedDB(
    mojo::PendingAssociatedEndpoint endpoint) {
  // The old document's interface goes first: its commits arrived before.
  indexed_db_.reset();
  BrowserContext* browser_context = process_->GetBrowserContext();
  if (!browser_context) {
    return;
  }
  auto* context = static_cast<IndexedDBContextImpl*>(
      browser_context->GetDefaultStoragePartition()->GetIndexedDBContext());
  indexed_db_ =
      std::make_unique<IndexedDBHost>(this, context, std::move(endpoint));
}

void RenderFrameHostImpl::BindBrowserInterface(
    const std::string& name,
    mojo::ScopedMessagePipeHandle pipe) {
  // Filled once, at the first request, and kept with the host. The binders hold `this` unretained,
  // which works because the map that owns them is a member and ends with the host. Where a binder
  // stores a host object in a member, the assignment destroys the previous document's object and
  // so closes its pipe.
  if (!broker_binders_) {
    broker_binders_ =
        std::make_unique<mojo::BinderMapWithContext<RenderFrameHost*>>();
    // The engine's own first; the embedder's may replace them.
    broker_binders_->Add<blink::mojom::WebSocketConnector>(
        base::BindRepeating(&BindWebSocketConnector));
    // The page's simple dialogs (the newest request).
    broker_binders_->Add<blink::mojom::JavaScriptDialogHost>(
        base::BindRepeating(
            [](RenderFrameHostImpl* self, RenderFrameHost* frame,
               mojo::PendingReceiver<blink::mojom::JavaScriptDialogHost>
                   receiver) {
              self->dialog_host_ = std::make_unique<JavaScriptDialogHostImpl>(
                  frame, std::move(receiver));
            },
            base::Unretained(this)));
    // The page's print requests, to its contents' print manager.
    broker_binders_->Add<blink::mojom::PrintManagerHost>(
        base::BindRepeating(&PrintViewManagerBase::BindPrintManagerHost));
    // The page's file inputs (the newest document's).
    broker_binders_->Add<blink::mojom::FileChooserHost>(base::BindRepeating(
        [](RenderFrameHostImpl* self, RenderFrameHost* frame,
           mojo::PendingReceiver<blink::mojom::FileChooserHost> receiver) {
          self->file_chooser_host_ =
              std::make_unique<FileChooserHostImpl>(frame, std::move(receiver));
        },
        base::Unretained(this)));
    // The page's permission requests (the newest document's).
    broker_binders_->Add<blink::mojom::PagePermissionService>(
        base::BindRepeating(
            [](RenderFrameHostImpl* self, RenderFrameHost* frame,
               mojo::PendingReceiver<blink::mojom::PagePermissionService>
                   receiver) {
              self->permission_host_ = std::make_unique<PagePermissionHost>(
                  frame, std::move(receiver));
            },
            base::Unretained(this)));
    // The page's serial, USB and Bluetooth requests (the newest document's).
    broker_binders_->Add<blink::mojom::PageDeviceService>(base::BindRepeating(
        [](RenderFrameHostImpl* self, RenderFrameHost* frame,
           mojo::PendingReceiver<blink::mojom::PageDeviceService> receiver) {
          self->device_host_ =
              std::make_unique<PageDeviceHost>(frame, std::move(receiver));
        },
        base::Unretained(this)));
    // The request caches of the document's origin.
    broker_binders_->Add<blink::mojom::CacheStorage>(base::BindRepeating(
        [](RenderFrameHostImpl* self, RenderFrameHost* frame,
           mojo::PendingReceiver<blink::mojom::CacheStorage> receiver) {
          if (BrowserContext* browser_context =
                  self->process_->GetBrowserContext()) {
            browser_context->GetDefaultStoragePartition()
                ->GetCacheStorageContext()
                ->Bind(frame, std::move(receiver));
          }
        },
        base::Unretained(this)));
    // The page's service-worker registrations (the newest document's).
    broker_binders_->Add<blink::mojom::PageServiceWorkerHost>(
        base::BindRepeating(
            [](RenderFrameHostImpl* self, RenderFrameHost* frame,
               mojo::PendingReceiver<blink::mojom::PageServiceWorkerHost>
                   receiver) {
              self->service_worker_host_ =
                  std::make_unique<PageServiceWorkerHostImpl>(
                      frame, std::move(receiver));
            },
            base::Unretained(this)));
    // The page's shared-worker connections (the newest document's).
    broker_binders_->Add<blink::mojom::SharedWorkerConnector>(
        base::BindRepeating(
            [](RenderFrameHostImpl* self, RenderFrameHost* frame,
               mojo::PendingReceiver<blink::mojom::SharedWorkerConnector>
                   receiver) {
              self->shared_worker_connector_ =
                  std::make_unique<SharedWorkerConnectorImpl>(
                      frame, std::move(receiver));
            },
            base::Unretained(this)));
    // A built-in page's messages, only while the frame shows one.
    broker_binders_->Add<blink::mojom::WebUiHost>(base::BindRepeating(
        [](RenderFrameHostImpl* self, RenderFrameHost* /*frame*/,
           mojo::PendingReceiver<blink::mojom::WebUiHost> receiver) {
          // For an ordinary page the receiver is dropped unbound, which closes the pipe on the
          // page's side.
          if (self->web_ui_) {
            self->web_ui_->BindHost(std::move(receiver));
          }
        },
        base::Unretained(this)));
    // The scripts' code caches (the newest document's).
    broker_binders_->Add<blink::mojom::CodeCacheHost>(base::BindRepeating(
        [](RenderFrameHostImpl* self, RenderFrameHost* frame,
           mojo::PendingReceiver<blink::mojom::CodeCacheHost> receiver) {
          self->code_cache_host_ =
              std::make_unique<CodeCacheHostImpl>(frame, std::move(receiver));
        },
        base::Unretained(this)));
    if (ContentBrowserClient* client =
            GetContentClient() ? GetContentClient()->browser() : nullptr) {
      client->RegisterBrowserInterfaceBindersForFrame(this,
                                                      broker_binders_.get());
    }
  }
  // A pipe nobody takes closes here, which the renderer hears.
  broker_binders_->TryBind(this, name, &pipe);
}

int RenderFrameHostImpl::GetRoutingID() const {
  return GetGlobalId().second;
}

RenderWidgetHostView* RenderFrameHostImpl::GetView() {
  // A child frame answers with the view of the main frame's current host, found by climbing from
  // its node. A host whose node was taken away has nothing to climb from and gives null, so
  // callers must test the result.
  if (view_) {
    return view_.get();
  }
  FrameTreeNode* node = node_;
  while (node && node->parent()) {
    node = node->parent();
  }
  RenderFrameHostImpl* main = node ? node->current_frame_host() : nullptr;
  return main && main != this ? main->view_.get() : nullptr;
}

RenderViewHost* RenderFrameHostImpl::GetRenderViewHost() {
  if (view_host_) {
    return view_host_.get();
  }
  FrameTreeNode* node = node_;
  while (node && node->parent()) {
    node = node->parent();
  }
  RenderFrameHostImpl* main = node ? node->current_frame_host() : nullptr;
  return main && main != this ? main->view_host_.get() : nullptr;
}

RenderFrameHost* RenderFrameHostImpl::GetParent() const {
  // The parent is the current host of the parent node, so it changes when the parent frame moves
  // to another process. A removed frame has no node and reports no parent, like a main frame.
  if (node_) {
    return node_->parent() ? node_->parent()->current_frame_host() : nullptr;
  }
  return nullptr;
}

bool RenderFrameHostImpl::IsRenderFrameLive() const {
  // Without renderer processes each frame counts as live, since CommitWithoutRenderer stands in
  // for the renderer.
  return !RenderProcessHost::run_renderer_children() || process_->IsReady();
}

FrameTreeNode::FrameTreeNode(FrameTreeNode* parent, std::string name)
    : id_(NextFrameTreeNodeId()), parent_(parent), name_(std::move(name)) {}

FrameTreeNode::~FrameTreeNode() = default;

// Keeps its own copy of the load parameters, because a redirect may turn a POST into a plain load
// by editing them in DropPostBody. The contents and the node are bare pointers: the node owns the
// request while the navigation is in flight.
NavigationRequest::NavigationRequest(
    int64_t navigation_id,
    WebContentsImpl* web_contents,
    const NavigationController::LoadURLParams& params,
    FrameTreeNode* node)
    : NavigationHandle(navigation_id,
                       web_contents,
                       params.url,
                       node->IsMainFrame(),
                       node->frame_tree_node_id(),
                       params.is_renderer_initiated),
      params_(params),
      contents_(web_contents),
      node_(node) {
  referrer_ = params.referrer;
  initiator_frame_token_ = params.initiator_frame_token;
}

NavigationRequest::~NavigationRequest() = default;

// Builds twelve fields separated by spaces: type, start, 0, last redirect, response start,
// response end, redirect count, transfer size, encoded size, decoded size, status and protocol. A
// time that was not recorded is "0" and an unknown protocol "-", so no field is empty and the
// positions hold. A plain load may read "navigate 1200.500000 0 0 1230.000000 1241.000000 0 5120
// 4800 9600 200 h2".
std::string NavigationRequest::TimingFacts() const {
  auto ms = [](base::TimeTicks time) {
    return time.is_null()
               ? std::string("0")
               : std::to_string((time - base::TimeTicks()).InMillisecondsF());
  };
  // A reload wins over history: a request that has both a reload type and a history index is
  // reported as "reload".
  const char* type =
      params_.reload_type != NavigationController::ReloadType::NONE ? "reload"
      : history_index_ >= 0 ? "back_forward"
                            : "navigate";
  // The protocol and status of the final response, when one came.
  std::string protocol = "-";
  int status = 0;
  if (response_headers_) {
    const std::string& line = response_headers_->GetStatusLine();
    protocol = line.starts_with("HTTP/1.1")   ? "http/1.1"
               : line.starts_with("HTTP/1.0") ? "http/1.0"
               : line.starts_with("HTTP/2")   ? "h2"
                                              : "-";
    status = response_headers_->response_code();
  }
  return std::string(type) + " " + ms(start_time_) + " 0 " +
         (redirect_count_ ? ms(last_redirect_time_) : "0") + " " +
         ms(response_start_time_) + " " + ms(response_end_time_) + " " +
         std::to_string(redirect_count_) + " " +
         std::to_string(transfer_size_) + " " +
         std::to_string(encoded_body_size_) + " " +
         std::to_string(decoded_body_size_) + " " + std::to_string(status) +
         " " + protocol;
}

void NavigationRequest::StartLoad(network::mojom::URLLoaderFactory* factory) {
  // Clears what an earlier attempt left, since the same request may load again after a redirect;
  // the bindings below need unbound ends.
  ResetLoad();
  network::ResourceRequest resource_request;
  resource_request.url = GetURL();
  // The engine's destinations: a document, or a frame's.
  resource_request.destination = node_->IsMainFrame() ? 3 : 7;
  if (params_.initiator_origin) {
    resource_request.request_initiator = params_.initiator_origin->Serialize();
  }
  // The referrer is worked out for the current URL, which a redirect may have changed, and goes
  // both into its own field and into the Referer header. An invalid result sends neither.
  const GURL referrer = ReferrerForTarget(GetReferrer(), GetURL());
  if (referrer.is_valid()) {
    resource_request.referrer = referrer;
    resource_request.headers.SetHeader("Referer", referrer.spec());
  }
  if (!contents_->GetUserAgentOverride().empty()) {
    resource_request.headers.SetHeader("User-Agent",
                                       contents_->GetUserAgentOverride());
  }
  // A POST has two possible bodies. A form's data with its content type comes first; failing that,
  // a ready body from the embedder, whose headers are read from extra_headers. A POST with neither
  // leaves the method as it was.
  if (params_.load_type == NavigationController::LOAD_TYPE_HTTP_POST &&
      !params_.post_content_type.empty()) {
    resource_request.method = "POST";
    resource_request.headers.SetHeader("Content-Type",
                                       params_.post_content_type);
    auto body = base::MakeRefCounted<network::ResourceRequestBody>();
    body->AppendBytes(std::vector<uint8_t>(params_.post_data.begin(),
                                           params_.post_data.end()));
    resource_request.request_body = std::move(body);
  } else if (params_.load_type == NavigationController::LOAD_TYPE_HTTP_POST &&
             params_.post_body) {
    resource_request.method = "POST";
    resource_request.request_body = params_.post_body;
    // The embedder's headers say what the body is.
    for (std::string_view line : base::SplitStringPiece(
             params_.extra_headers, "\n", base::TRIM_WHITESPACE,
             base::SPLIT_WANT_NONEMPTY)) {
      // Splits at the first colon, so a value may hold colons of its own: "X-Time: 10:30" gives
      // the name "X-Time" and the value "10:30". Lines without a colon, or with a name or value
      // that HTTP does not allow, are skipped and the rest still go.
      const size_t colon = line.find(':');
      if (colon == std::string_view::npos) {
        continue;
      }
      std::string_view name =
          base::TrimWhitespaceASCII(line.substr(0, colon), base::TRIM_ALL);
      std::string_view value =
          base::TrimWhitespaceASCII(line.substr(colon + 1), base::TRIM_ALL);
      if (net::HttpUtil::IsValidHeaderName(name) &&
          net::HttpUtil::IsValidHeaderValue(value)) {
        resource_request.headers.SetHeader(name, value);
      }
    }
  }
  factory->CreateLoaderAndStart(loader_.BindNewPipeAndPassReceiver(), 0, 0,
                                resource_request,
                                client_receiver_.BindNewPipeAndPassRemote(), 0);
  // A loader that goes away unanswered failed the load.
  client_receiver_.set_disconnect_handler(base::BindOnce(
      [](NavigationRequest* self) {
        // Set already if OnComplete came before the disconnect. Then the body may still be in its
        // pipe, and counting the disconnect as a failure would throw away a good response. `self`
        // can be unretained because the receiver that holds this handler is a member of the
        // request.
        if (!self->completion_error_) {
          self->completion_error_ = net::ERR_FAILED;
          self->body_done_ = true;
          self->MaybeFinishLoad();
        }
      },
      base::Unretained(this)));
}

// Drops the transport and the half-read response. The watcher goes before the pipe it watches.
// Redirect counts, sizes and times are kept, as TimingFacts still needs them after the load has
// ended.
void NavigationRequest::ResetLoad() {
  body_watcher_.reset();
  body_pipe_.reset();
  loader_.reset();
  client_receiver_.reset();
  head_.reset();
  loaded_body_.clear();
  has_response_ = false;
  body_done_ = false;
  completion_error_.reset();
}

void NavigationRequest::OnReceiveResponse(
    network::mojom::URLResponseHeadPtr head,
    mojo::ScopedDataPipeConsumerHandle body) {
  has_response_ = true;
  response_start_time_ = base::TimeTicks::Now();
  head_ = std::move(head);
  body_pipe_ = std::move(body);
  // No body pipe means nothing to read. The load still ends in OnComplete, which brings the result
  // and calls MaybeFinishLoad.
  if (!body_pipe_.is_valid()) {
    body_done_ = true;
    return;
  }
  body_watcher_ = std::make_unique<mojo::SimpleWatcher>(
      mojo::SimpleWatcher::ArmingPolicy::MANUAL);
  body_watcher_->Watch(
      body_pipe_.pipe(),
      mojo::MOJO_HANDLE_SIGNAL_READABLE | mojo::MOJO_HANDLE_SIGNAL_PEER_CLOSED,
      base::BindRepeating(
          [](base::WeakPtr<NavigationRequest> request, mojo::MojoResult,
             mojo::MojoHandleSignals) {
            if (request) {
              request->DrainBody();
            }
          },
          weak_factory_.GetWeakPtr()));
  // Reads at once, since data may have arrived before the watcher was set. DrainBody also arms the
  // watcher, which with the manual policy would otherwise stay silent.
  DrainBody();
}

void NavigationRequest::DrainBody() {
  char buffer[64 * 1024];
  // Reads in pieces of up to 64 KB until the pipe has nothing more for now. FAILED_PRECONDITION
  // means that the producer closed its end and everything was read, so the body is complete. Any
  // other result leaves the loop and arms the watcher for the next piece.
  for (;;) {
    size_t size = sizeof(buffer);
    mojo::MojoResult result = body_pipe_.ReadData(buffer, &size);
    if (result == mojo::MOJO_RESULT_OK) {
      loaded_body_.append(buffer, size);
      continue;
    }
    if (result == mojo::MOJO_RESULT_FAILED_PRECONDITION) {
      body_done_ = true;
      body_watcher_.reset();
      MaybeFinishLoad();
      // Returns at once: MaybeFinishLoad may have reset the load, and the watcher is gone, so it
      // must not be armed below.
      return;
    }
    break;
  }
  body_watcher_->ArmOrNotify();
}

void NavigationRequest::OnReceiveRedirect(
    const net::RedirectInfo& redirect_info,
    network::mojom::URLResponseHeadPtr /*head*/) {
  // Recorded before the contents hears of the redirect, because that call may end the navigation
  // and destroy this request.
  last_redirect_time_ = base::TimeTicks::Now();
  ++redirect_count_;
  contents_->OnLoaderRedirect(this, redirect_info);
}

void NavigationRequest::OnComplete(
    const network::mojom::URLLoaderCompletionStatus& status) {
  // The result and the body come by separate routes and in either order. After a success the body
  // may still be in its pipe, so body_done_ is left to DrainBody. After an error, or without a
  // response, no more body is waited for.
  completion_error_ = status.error_code;
  transfer_size_ = status.encoded_data_length;
  encoded_body_size_ = status.encoded_body_length;
  decoded_body_size_ = status.decoded_body_length;
  if (!has_response_ || status.error_code != net::OK) {
    body_done_ = true;
  }
  MaybeFinishLoad();
}

// Called from both routes and goes on once both are through, the result known and the body
// finished. The ResetLoad below clears completion_error_, so a late second call stops at this
// test.
void NavigationRequest::MaybeFinishLoad() {
  if (!completion_error_ || !body_done_) {
    return;
  }
  const int error = *completion_error_;
  response_end_time_ = base::TimeTicks::Now();
  // Head and body are moved to locals first because ResetLoad empties the members. The load is
  // reset before the contents is told, as that may start the next load on this same request.
  network::mojom::URLResponseHeadPtr head = std::move(head_);
  std::string body = std::move(loaded_body_);
  ResetLoad();
  if (head && error == net::OK) {
    contents_->OnHttpResponse(this, *head, std::move(body));
    return;
  }
  // A load that ends with OK but without a response has nothing to show and is reported as
  // ERR_FAILED.
  contents_->OnHttpFailed(this, error == net::OK ? net::ERR_FAILED : error);
}

WebContentsImpl::WebContentsImpl(const CreateParams& params)
    : browser_context_(params.browser_context),
      root_(std::make_unique<FrameTreeNode>(nullptr, std::string())) {
  // The first host gets a process with no site yet. ChooseFrameHost gives that process the site of
  // the first page that has one, so the first load needs no change of process.
  root_->current_ = CreateFrameHost(root_.get(), ProcessForSite(std::string()),
                                    RenderFrameHost::LifecycleState::kActive);
  auto initial = std::make_unique<NavigationEntry>(GURL(), 0);
  // The history starts with a placeholder, so index 0 is valid from the beginning.
  // CommitNavigation puts the first real entry in its place instead of behind it.
  initial->set_initial_entry(true);
  entries_.push_back(std::move(initial));
  last_committed_index_ = 0;
  Register();
  ui::NativeTheme::GetInstanceForWeb()->AddObserver(this);
  net::NetworkChangeNotifier::AddConnectionTypeObserver(this);
  if (HostZoomMap* zoom_map = HostZoomMap::GetForWebContents(this)) {
    zoom_subscription_ =
        zoom_map->AddZoomLevelChangedCallback(base::BindRepeating(
            &WebContentsImpl::OnZoomLevelChanged, base::Unretained(this)));
  }
}

// The order matters. Inner contents go while this one is whole, and the network and theme
// observers go so that they stop calling in. The contents' own observers are then told while
// frames and history still exist. Only after that are the weak pointers cut, which turns posted
// steps into no-ops, and the tree is taken apart.
WebContentsImpl::~WebContentsImpl() {
  DestroyInnerWebContents();
  Unregister();
  net::NetworkChangeNotifier::RemoveConnectionTypeObserver(this);
  ui::NativeTheme::GetInstanceForWeb()->RemoveObserver(this);
  being_destroyed_ = true;
  NotifyDestroyed();
  weak_factory_.InvalidateWeakPtrs();
  // Navigations go first, then every host, then the processes.
  std::vector<FrameTreeNode*> nodes = {root_.get()};
  for (size_t i = 0; i < nodes.size(); ++i) {
    // Requests are dropped without FinishNavigation, since the observers have already been told of
    // the end and removed.
    nodes[i]->navigation_.reset();
    for (const auto& child : nodes[i]->children_) {
      nodes.push_back(child.get());
    }
  }
  for (RenderFrameHost* host : GetAllFrameHosts()) {
    DetachFrame(host);
  }
  retired_hosts_.clear();
  root_.reset();
  for (const auto& process : processes_) {
    process->RemoveObserver(this);
  }
  processes_.clear();
  // The context is held weakly: if it went first, there is no namespace left to delete.
  if (session_storage_context_) {
    session_storage_context_->DeleteSessionNamespace(
        session_storage_namespace_);
  }
}

void WebContentsImpl::SendPageState(RenderFrameHostImpl* host) {
  uint32_t flags = 0;
  // A page whose widget is kept visible hears nothing of its contents
  // being hidden.
  const bool kept_visible =
      host->GetView() && host->GetView()->GetRenderWidgetHost()->keep_visible();
  if (!IsVisible() && !kept_visible) {
    flags |= mojom::kPageStateHidden;
  }
  if (offline_) {
    flags |= mojom::kPageStateOffline;
  }
  flags |= PageFocusFlagsOf(host);
  // The override of this contents wins, then the embedder's user agent. Without either, the string
  // goes out empty.
  std::string user_agent = GetUserAgentOverride();
  if (user_agent.empty() && GetContentClient() &&
      GetContentClient()->browser()) {
    user_agent = GetContentClient()->browser()->GetUserAgent();
  }
  std::vector<std::string> languages;
  const std::string& accepted = renderer_prefs_.accept_languages;
  for (size_t start = 0; start <= accepted.size();) {
    // find returns npos after the last comma and min turns that into the size, so the final item
    // needs no special case. "en-US,fr;q=0.8, de" gives en-US, fr and de: the weight is cut at the
    // semicolon, spaces are trimmed, and empty items are left out.
    const size_t end = std::min(accepted.find(',', start), accepted.size());
    std::string language = accepted.substr(start, end - start);
    // A list entry may carry a weight (";q=0.9"), which the page never sees.
    language = language.substr(0, language.find(';'));
    while (!language.empty() && language.front() == ' ') {
      language.erase(language.begin());
    }
    while (!language.empty() && language.back() == ' ') {
      language.pop_back();
    }
    if (!language.empty()) {
      languages.push_back(language);
    }
    start = end + 1;
  }
  const float hertz = PageDisplayHertz();
  // The rate goes out in thousandths of a hertz, so 60 Hz becomes 60000. Values outside 0 to 1000,
  // both ends excluded, are sent as 0.
  const uint32_t millihertz =
      hertz > 0 && hertz < 1000 ? static_cast<uint32_t>(hertz * 1000) : 0;
  host->process()->UpdatePageState(host->GetRoutingID(), flags, user_agent,
                                   languages, millihertz);
}

void WebContentsImpl::SendPageStateToFrames() {
  for (RenderFrameHost* frame : GetAllFrameHosts()) {
    auto* host = static_cast<RenderFrameHostImpl*>(frame);
    // Frames the renderer does not have yet are passed over; CommitDocument sends them the state
    // when they get their document.
    if (host->process() && host->process()->HasFrame(host->GetRoutingID())) {
      SendPageState(host);
    }
  }
}

void WebContentsImpl::DidChangeVisibility() {
  SendPageStateToFrames();
}

void WebContentsImpl::OnConnectionTypeChanged() {
  const bool offline = net::NetworkChangeNotifier::IsOffline();
  // Network changes that leave the page online, or leave it offline, stop here, so frames hear
  // only of a real switch.
  if (offline == offline_) {
    return;
  }
  offline_ = offline;
  SendPageStateToFrames();
}

int64_t WebContentsImpl::SessionStorageNamespace(
    DOMStorageContextImpl* context) {
  // Makes the namespace at first use and keeps it while the same context asks. Another context, or
  // an old one that is gone and so reads as null, leads to a fresh namespace.
  if (session_storage_context_.get() != context) {
    session_storage_context_ = context->GetWeakPtr();
    session_storage_namespace_ = context->NewSessionNamespace();
  }
  return session_storage_namespace_;
}

void WebContentsImpl::CopySessionStorageOf(WebContents* opener_contents) {
  auto* opener = dynamic_cast<WebContentsImpl*>(opener_contents);
  BrowserContext* browser_context =
      opener ? opener->GetBrowserContext() : nullptr;
  // Does nothing once this contents has a namespace, as a copy would replace data its documents
  // may already use. OpenWindowFromPage therefore calls this before the new window loads its URL.
  if (!browser_context || session_storage_context_) {
    return;
  }
  auto* context = static_cast<DOMStorageContextImpl*>(
      browser_context->GetDefaultStoragePartition()->GetDOMStorageContext());
  session_storage_context_ = context->GetWeakPtr();
  // The opener's namespace is created here if it had none, so the copy has a source. The two are
  // separate from then on: the new window gets a namespace id of its own.
  session_storage_namespace_ =
      context->CloneSessionNamespace(opener->SessionStorageNamespace(context));
}

FrameTreeNode* WebContentsImpl::FindNode(int frame_tree_node_id) const {
  std::vector<FrameTreeNode*> nodes = {root_.get()};
  // Walks the tree level by level in a vector that grows during the loop. It goes by index because
  // push_back may move the storage and would break an iterator.
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i]->frame_tree_node_id() == frame_tree_node_id) {
      return nodes[i];
    }
    for (const auto& child : nodes[i]->children_) {
      nodes.push_back(child.get());
    }
  }
  return nullptr;
}

RenderFrameHost* WebContentsImpl::FindFrameByFrameTreeNodeId(
    int frame_tree_node_id) const {
  FrameTreeNode* node = FindNode(frame_tree_node_id);
  return node ? node->current_frame_host() : nullptr;
}

// Returns current hosts first, level by level with the main frame in front, then speculative and
// retired ones. Hosts that show nothing are included because they still need detaching and still
// hold their process. A missing tree, as during destruction, gives an empty list.
std::vector<RenderFrameHost*> WebContentsImpl::GetAllFrameHosts() const {
  std::vector<RenderFrameHost*> hosts;
  std::vector<RenderFrameHost*> others;
  if (!root_) {
    return hosts;
  }
  std::vector<FrameTreeNode*> nodes = {root_.get()};
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i]->current_frame_host()) {
      hosts.push_back(nodes[i]->current_frame_host());
    }
    if (nodes[i]->speculative_frame_host()) {
      others.push_back(nodes[i]->speculative_frame_host());
    }
    for (const auto& child : nodes[i]->children_) {
      nodes.push_back(child.get());
    }
  }
  for (const auto& host : retired_hosts_) {
    others.push_back(host.get());
  }
  hosts.insert(hosts.end(), others.begin(), others.end());
  return hosts;
}

std::vector<RenderProcessHost*> WebContentsImpl::GetProcessesForTesting()
    const {
  std::vector<RenderProcessHost*> processes;
  RenderProcessHost* main = root_->current_frame_host()->GetProcess();
  processes.push_back(main);
  for (const auto& process : processes_) {
    if (process.get() != main) {
      processes.push_back(process.get());
    }
  }
  return processes;
}

RenderProcessHostImpl* WebContentsImpl::ProcessForSite(
    const std::string& site) {
  // Frames of one site share a process within this contents. An empty site is not looked up: it
  // gets a new process each time, so two pages without a site do not end up together by accident.
  if (!site.empty()) {
    for (const auto& process : processes_) {
      if (process->site() == site) {
        return process.get();
      }
    }
  }
  processes_.push_back(
      std::make_shared<RenderProcessHostImpl>(browser_context_));
  RenderProcessHostImpl* process = processes_.back().get();
  process->set_site(site);
  // The contents observes the process from its creation and must stop when the process is dropped,
  // as DropUnusedProcesses and the destructor do.
  process->AddObserver(this);
  return process;
}

std::unique_ptr<RenderFrameHostImpl> WebContentsImpl::CreateFrameHost(
    FrameTreeNode* node,
    RenderProcessHostImpl* process,
    RenderFrameHost::LifecycleState state) {
  auto host = std::make_unique<RenderFrameHostImpl>(process, node, state);
  // Attached before the observers hear of it, so FromRenderFrameHost already leads from the new
  // host to this contents inside RenderFrameCreated.
  AttachFrame(host.get());
  for (WebContentsObserver& observer : observers()) {
    observer.RenderFrameCreated(host.get());
  }
  return host;
}

// Takes a host out of use in two stages. Now the renderer is told to delete the frame and the
// observers hear of it; the object itself is freed in a later task, because callers further up the
// stack may still hold pointers to it.
void WebContentsImpl::RetireFrameHost(
    std::unique_ptr<RenderFrameHostImpl> host) {
  RenderFrameHostImpl* raw = host.get();
  raw->set_lifecycle_state(
      RenderFrameHost::LifecycleState::kRunningUnloadHandlers);
  raw->set_document_loading(false);
  raw->process()->DeleteFrame(raw->GetRoutingID());
  retired_hosts_.push_back(std::move(host));
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](base::WeakPtr<WebContentsImpl> contents,
                        RenderFrameHostImpl* host) {
                       if (!contents) {
                         return;
                       }
                       // `host` is only compared until it is found in the list, so a pointer whose
                       // object is already gone is not followed.
                       auto it = std::find_if(contents->retired_hosts_.begin(),
                                              contents->retired_hosts_.end(),
                                              [host](const auto& item) {
                                                return item.get() == host;
                                              });
                       if (it == contents->retired_hosts_.end()) {
                         return;
                       }
                       host->set_lifecycle_state(
                           RenderFrameHost::LifecycleState::kReadyToBeDeleted);
                       contents->DetachFrame(host);
                       contents->retired_hosts_.erase(it);
                       // Must follow the erase: DropUnusedProcesses keeps each process that a host
                       // still uses, and retired hosts count among them.
                       contents->DropUnusedProcesses();
                     },
                     weak_factory_.GetWeakPtr(), raw));
  for (WebContentsObserver& observer : observers()) {
    observer.RenderFrameDeleted(raw);
  }
}

void WebContentsImpl::RemoveChildren(FrameTreeNode* node) {
  // Removes from the back and reads the list again each time, since observers told of a removal
  // may change it. Stops as soon as the contents is gone, because `node` is gone with it.
  while (!node->children_.empty()) {
    if (!RemoveChild(node, node->children_.size() - 1)) {
      return;
    }
  }
}

// Removes one frame with all below it and returns false if the contents was destroyed on the way.
// The child leaves its parent's list first, so observers that search the tree no longer find it,
// and its own children are retired before it.
bool WebContentsImpl::RemoveChild(FrameTreeNode* node, size_t index) {
  base::WeakPtr<WebContentsImpl> self = weak_factory_.GetWeakPtr();
  std::unique_ptr<FrameTreeNode> child = std::move(node->children_[index]);
  node->children_.erase(node->children_.begin() +
                        static_cast<std::ptrdiff_t>(index));
  RemoveChildren(child.get());
  if (!self) {
    return false;
  }
  child->navigation_.reset();
  const int id = child->frame_tree_node_id();
  for (std::unique_ptr<RenderFrameHostImpl>* host :
       {&child->speculative_, &child->current_}) {
    // The retired host lives on until a later task while the node ends with this call, so the
    // host's pointer to the node is cleared before it is handed over.
    if (*host) {
      (*host)->node_ = nullptr;
      RetireFrameHost(std::move(*host));
      if (!self) {
        return false;
      }
    }
  }
  for (WebContentsObserver& observer : observers()) {
    observer.FrameDeleted(id);
  }
  return static_cast<bool>(self);
}

void WebContentsImpl::DropUnusedProcesses() {
  std::vector<RenderFrameHost*> hosts = GetAllFrameHosts();
  RenderProcessHost* main = root_->current_frame_host()->GetProcess();
  std::erase_if(processes_,
                [&](const std::shared_ptr<RenderProcessHostImpl>& process) {
                  // The main frame's process stays even when other processes are dropped. The rest
                  // go once no current, speculative or retired host is in them: a page with one
                  // frame from another site gives up that site's process after the frame's host
                  // has been freed.
                  if (process.get() == main) {
                    return false;
                  }
                  for (RenderFrameHost* host : hosts) {
                    if (host->GetProcess() == process.get()) {
                      return false;
                    }
                  }
                  process->RemoveObserver(this);
                  return true;
                });
}

// Busy means a navigation in flight or a document still loading, here or anywhere below.
// StopLoadingIfIdle asks this of the root, so one slow frame keeps the whole page loading.
bool WebContentsImpl::AnyFrameBusy(const FrameTreeNode* node) const {
  if (node->navigation_ || (node->current_frame_host() &&
                            node->current_frame_host()->document_loading())) {
    return true;
  }
  for (const auto& child : node->children_) {
    if (AnyFrameBusy(child.get())) {
      return true;
    }
  }
  return false;
}

void WebContentsImpl::OnDocumentBeforeUnload(RenderFrameHost* frame,
                                             bool proceed) {
  if (frame == GetPrimaryMainFrame()) {
    before_unload_answer_ = proceed;
  }
}

bool WebContentsImpl::NeedToFireBeforeUnloadOrUnloadEvents() {
  // True as soon as an answer was recorded, whatever it was, or the main document has listeners of
  // its own.
  return before_unload_answer_.has_value() || page_before_unload_;
}

void WebContentsImpl::DispatchBeforeUnload() {
  // The page's own listeners are asked in its renderer, which answers
  // later; a set answer, or a renderer that cannot be asked, goes on at
  // once.
  RenderFrameHostImpl* main =
      static_cast<RenderFrameHostImpl*>(GetPrimaryMainFrame());
  if (!before_unload_answer_.has_value() && page_before_unload_ && main &&
      main->process()->UpdateDocumentHistory(
          main->GetRoutingID(), mojom::DocumentHistoryStep::kBeforeUnload,
          last_committed_index_, GetEntryCount(), GetLastCommittedURL(),
          std::string())) {
    // The entry marks this ask as one for closing, so OnDocumentBeforeUnloadAnswer knows to go on
    // with FinishBeforeUnload and not with a navigation.
    before_unload_asks_.push_back({/*for_close=*/true, nullptr});
    return;
  }
  // Posted, so that a caller is not closed from within its own call. The answer is read when the
  // task runs and may have changed by then.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](base::WeakPtr<WebContentsImpl> contents) {
            if (contents) {
              contents->FinishBeforeUnload(contents->before_unload_answer_);
            }
          },
          weak_factory_.GetWeakPtr()));
}

// Turns an answer into a close or a stay. No answer means go ahead, without asking the delegate's
// BeforeUnloadFired. A refusal counts only if the user has acted in the page; otherwise it becomes
// a yes. The delegate sees the resulting answer and may change `proceed` either way. If the page
// stays, the observers are told that the dialog was cancelled.
void WebContentsImpl::FinishBeforeUnload(std::optional<bool> answer) {
  base::WeakPtr<WebContentsImpl> self = weak_factory_.GetWeakPtr();
  // A page the user never acted in may not hold itself open.
  RenderFrameHost* main_frame = GetPrimaryMainFrame();
  if (answer && !*answer &&
      (!main_frame || !main_frame->HasStickyUserActivation())) {
    answer = true;
  }
  bool proceed = answer.value_or(true);
  // A handler's answer goes past the delegate, which may hold the page
  // back.
  if (WebContentsDelegate* delegate = GetDelegate();
      delegate && answer.has_value()) {
    delegate->BeforeUnloadFired(this, *answer, &proceed);
    if (!self) {
      return;
    }
  }
  if (proceed) {
    if (WebContentsDelegate* delegate = GetDelegate()) {
      delegate->CloseContents(this);
    }
    return;
  }
  for (WebContentsObserver& observer : observers()) {
    observer.BeforeUnloadDialogCancelled();
  }
}

void WebContentsImpl::OnDocumentBeforeUnloadListeners(RenderFrameHost* frame,
                                                      bool has_listeners) {
  // Noted twice: on the host for any active frame, and on the contents for the main frame, whose
  // flag decides whether closing or navigating has to ask the page.
  if (RenderFrameHostImpl* host = ActiveHost(frame)) {
    host->set_has_before_unload_listeners(has_listeners);
  }
  if (frame == GetPrimaryMainFrame()) {
    page_before_unload_ = has_listeners;
  }
}

void WebContentsImpl::OnDocumentBeforeUnloadAnswer(RenderFrameHost* frame,
                                                   bool proceed) {
  // A frame's renderer answers its asks in order; a load asked of a
  // document that has gone waits for nothing.
  std::erase_if(before_unload_asks_, [this](const BeforeUnloadAsk& ask) {
    FrameTreeNode* node = ask.load ? FindNode(ask.node_id) : nullptr;
    return ask.load && (!node || node->current_frame_host() != ask.host);
  });
  RenderFrameHost* main = GetPrimaryMainFrame();
  // Finds the oldest ask this frame can answer. Asks for a frame's own load are matched by host,
  // the others belong to the main frame. An answer nobody waits for is dropped.
  auto found =
      std::find_if(before_unload_asks_.begin(), before_unload_asks_.end(),
                   [frame, main](const BeforeUnloadAsk& ask) {
                     return ask.load ? ask.host == frame : frame == main;
                   });
  if (!ActiveHost(frame) || found == before_unload_asks_.end()) {
    return;
  }
  // Moved out and erased before anything acts on it, because closing or navigating can add new
  // asks to the list or destroy the contents along with it.
  BeforeUnloadAsk ask = std::move(*found);
  before_unload_asks_.erase(found);
  if (ask.load) {
    FinishLoadAfterBeforeUnload(std::move(ask), proceed);
    return;
  }
  if (ask.for_close) {
    FinishBeforeUnload(proceed);
    return;
  }
  ContinueAfterBeforeUnload(ask.navigation, proceed);
}

// True means the page was asked and the caller must stop; the answer arrives through
// ContinueAfterBeforeUnload, which calls StartNavigation again. The flag set below lets that
// second pass through, or the page would be asked without end.
bool WebContentsImpl::AskBeforeUnloadFirst(NavigationRequest* request) {
  if (request->before_unload_asked_) {
    return false;
  }
  request->before_unload_asked_ = true;
  // The page asks its own before it navigates itself; a frame inside the
  // page and a move within the document are not asked.
  if (request->params_.is_renderer_initiated ||
      !request->node_->IsMainFrame() || request->same_document_) {
    return false;
  }
  auto* main = static_cast<RenderFrameHostImpl*>(GetPrimaryMainFrame());
  if (!page_before_unload_ || !main || main != ActiveHost(main) ||
      !main->process()->UpdateDocumentHistory(
          main->GetRoutingID(), mojom::DocumentHistoryStep::kBeforeUnload,
          last_committed_index_, GetEntryCount(), GetLastCommittedURL(),
          std::string())) {
    return false;
  }
  // LoadURLWithParams reads this flag: a navigation still waiting for its answer can be replaced
  // silently, since no observer has heard of it.
  request->awaiting_before_unload_ = true;
  before_unload_asks_.push_back({/*for_close=*/false, request->GetWeakPtr()});
  return true;
}

void WebContentsImpl::ContinueAfterBeforeUnload(
    base::WeakPtr<NavigationRequest> request,
    bool answer) {
  // A navigation that another replaced meanwhile is gone.
  if (!request) {
    return;
  }
  request->awaiting_before_unload_ = false;
  base::WeakPtr<WebContentsImpl> self = weak_factory_.GetWeakPtr();
  // A page the user never acted in may not hold itself back.
  RenderFrameHost* main_frame = GetPrimaryMainFrame();
  // The page's refusal holds only if the user has acted in it. The delegate then gets this result
  // and may overrule it through the pointer.
  bool proceed =
      answer || !main_frame || !main_frame->HasStickyUserActivation();
  if (WebContentsDelegate* delegate = GetDelegate()) {
    delegate->BeforeUnloadFired(this, proceed, &proceed);
    if (!self || !request) {
      return;
    }
  }
  if (proceed) {
    StartNavigation(request);
    return;
  }
  // Refused: the page stays, as if the load had never been asked for.
  FrameTreeNode* node = request->node_;
  if (request->entry_ && request->entry_ == GetPendingEntry()) {
    DiscardNonCommittedEntries();
  }
  // Dropped without FinishNavigation: DidStartNavigation was not sent for this request, so
  // observers must not hear of its end. The pending entry goes first, while the request that
  // points to it still exists.
  if (node->navigation_.get() == request.get()) {
    node->navigation_.reset();
  }
}

void WebContentsImpl::RenderProcessExited(
    RenderProcessHost* host,
    const ChildProcessTerminationInfo& info) {
  // The documents of the ended renderer load no further; parents elsewhere
  // wait for them no more.
  for (RenderFrameHost* frame : GetAllFrameHosts()) {
    if (frame->GetProcess() == host) {
      auto* ended = static_cast<RenderFrameHostImpl*>(frame);
      // Clearing the flag matters for the whole page: a dead renderer will not report that its
      // documents finished, and AnyFrameBusy would stay true.
      ended->set_document_loading(false);
      SendChildLoad(ended->frame_tree_node(), /*loaded=*/false);
    }
  }
  base::WeakPtr<WebContentsImpl> self = weak_factory_.GetWeakPtr();
  // Only the main frame's process makes the page crashed, and only if it ended abnormally. The end
  // of another frame's renderer just stops that frame's loading.
  if (host == GetPrimaryMainFrame()->GetProcess() &&
      info.status != TerminationStatus::kNormalTermination &&
      info.status != TerminationStatus::kStillRunning) {
    crashed_error_code_ = info.exit_code;
    crashed_ = true;
    for (WebContentsObserver& observer : observers()) {
      observer.PrimaryMainFrameRenderProcessGone(info.status);
    }
  }
  if (self) {
    StopLoadingIfIdle();
  }
}

bool WebContentsImpl::IsCrashed() const {
  // A renderer started for the page since replaces the ended one.
  RenderFrameHost* main = GetPrimaryMainFrame();
  // The flag alone is not enough, as it is not cleared when a new process starts; a main process
  // that is ready again overrides it.
  return crashed_ &&
         !(main && main->GetProcess() && main->GetProcess()->IsReady());
}

RendererPreferences* WebContentsImpl::GetMutableRendererPrefs() {
  return &renderer_prefs_;
}

RenderFrameHost* WebContentsImpl::GetPrimaryMainFrame() const {
  return root_ ? root_->current_frame_host() : nullptr;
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
  // An untitled page shows its URL; a file, its name alone.
  if (entry.GetURL().SchemeIs("file")) {
    return base::UTF8ToUTF16(entry.GetURL().ExtractFileName());
  }
  return base::UTF8ToUTF16(entry.GetURL().spec());
}

// Ends the loads of the whole tree. Loading flags are cleared first, and navigations are gathered
// as weak pointers before any is finished: FinishNavigation tells observers, who may remove
// frames, replace navigations or destroy the contents.
void WebContentsImpl::Stop() {
  base::WeakPtr<WebContentsImpl> self = weak_factory_.GetWeakPtr();
  std::vector<FrameTreeNode*> nodes = {root_.get()};
  for (size_t i = 0; i < nodes.size(); ++i) {
    for (const auto& child : nodes[i]->children_) {
      nodes.push_back(child.get());
    }
  }
  std::vector<base::WeakPtr<NavigationRequest>> navigations;
  for (FrameTreeNode* node : nodes) {
    if (node->current_frame_host()) {
      node->current_frame_host()->set_document_loading(false);
    }
    if (node->navigation_) {
      navigations.push_back(node->navigation_->GetWeakPtr());
    }
  }
  for (const base::WeakPtr<NavigationRequest>& navigation : navigations) {
    if (!self) {
      return;
    }
    if (navigation) {
      navigation->net_error_code_ = net::ERR_ABORTED;
      FinishNavigation(navigation.get());
    }
  }
  if (self) {
    StopLoadingIfIdle();
  }
}

base::WeakPtr<NavigationHandle> WebContentsImpl::LoadURLWithParams(
    const LoadURLParams& params) {
  // A negative id means the main frame. An id that no longer names a frame gives null, and the
  // call does nothing else.
  FrameTreeNode* node = params.frame_tree_node_id < 0
                            ? root_.get()
                            : FindNode(params.frame_tree_node_id);
  if (!node) {
    return nullptr;
  }
  if (node->navigation_ && node->navigation_->awaiting_before_unload_) {
    // One that never started goes without a word.
    node->navigation_.reset();
  } else if (node->navigation_) {
    // A new navigation replaces the one in flight.
    node->navigation_->net_error_code_ = net::ERR_ABORTED;
    FinishNavigation(node->navigation_.get());
  }
  node->current_frame_host()->set_document_loading(false);
  auto request = std::make_unique<NavigationRequest>(NextNavigationId(), this,
                                                     params, node);
  const GURL current = node->IsMainFrame()
                           ? GetLastCommittedURL()
                           : node->current_frame_host()->GetLastCommittedURL();
  // A load becomes a move within the document when the target has a fragment and equals the
  // current URL without it: from /p#a to /p#b, but not from /p#a to /p, which loads again. A POST
  // or a reload is excluded, since it must reach the network. The page's own report of such a move
  // counts without these tests.
  request->same_document_ =
      params.is_same_document_from_page ||
      (current.is_valid() && params.url.has_ref() &&
       params.load_type != LOAD_TYPE_HTTP_POST &&
       params.reload_type == ReloadType::NONE &&
       current.GetWithoutRef() == params.url.GetWithoutRef());
  if (node->IsMainFrame()) {
    // The contents owns the entry and the request only points to it, so code that frees the entry
    // must also clear or replace the request's pointer. Child frames make no pending entry.
    pending_entry_ =
        std::make_unique<NavigationEntry>(params.url, params.transition_type);
    request->entry_ = pending_entry_.get();
  }
  node->navigation_ = std::move(request);
  // Posted, so the caller has the handle before observers hear of the start. Until the step runs,
  // the navigation can still be replaced.
  PostStep(&WebContentsImpl::StartNavigation, node->navigation_.get());
  return node->navigation_->GetWeakPtr();
}

void WebContentsImpl::DiscardNonCommittedEntries() {
  if (root_->navigation_) {
    // The request's pointer is cleared before the entry it may point to is freed.
    root_->navigation_->entry_ = nullptr;
  }
  pending_entry_.reset();
  pending_entry_index_ = -1;
}

NavigationEntry* WebContentsImpl::GetLastCommittedEntry() {
  if (last_committed_index_ < 0) {
    return nullptr;
  }
  return entries_[static_cast<size_t>(last_committed_index_)].get();
}

NavigationEntry* WebContentsImpl::GetPendingEntry() {
  // A history navigation marks an entry already in the list by its index; other navigations hold a
  // separate entry that joins the list at commit.
  if (pending_entry_index_ >= 0) {
    return GetEntryAtIndex(pending_entry_index_);
  }
  return pending_entry_.get();
}

int WebContentsImpl::GetEntryCount() const {
  return static_cast<int>(entries_.size());
}

// Runs a step in a later task, provided the contents and the request both still exist. Replacing
// or ending a navigation thereby cancels its next step, and a step may use its request without a
// test until it first calls out.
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
  // Set before the observers run, so one that starts another load from here does not cause a
  // second DidStartLoading.
  is_loading_ = true;
  for (WebContentsObserver& observer : observers()) {
    observer.DidStartLoading();
  }
}

void WebContentsImpl::StopLoadingIfIdle() {
  // Called wherever a frame may have become idle. It speaks once, when the last busy frame of the
  // tree is done, and does nothing if loading was not announced.
  if (!is_loading_ || AnyFrameBusy(root_.get())) {
    return;
  }
  is_loading_ = false;
  for (WebContentsObserver& observer : observers()) {
    observer.DidStopLoading();
  }
}

// The first step. The page may be asked for its leave before anything is announced, then come
// loading state and observers, then the check of who may open the URL, and last the throttles.
// Observers come before the check, so a refused load is still seen to start and to finish.
void WebContentsImpl::StartNavigation(
    base::WeakPtr<NavigationRequest> request) {
  if (AskBeforeUnloadFirst(request.get())) {
    return;
  }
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
  if (!MayLoadFromInitiator(*request)) {
    request->net_error_code_ = net::ERR_ACCESS_DENIED;
    FinishNavigation(request.get());
    if (self) {
      StopLoadingIfIdle();
    }
    return;
  }
  // A move within the document fetches nothing, so it skips the throttles and the loading step and
  // goes straight to commit.
  if (request->same_document_) {
    PostStep(&WebContentsImpl::CommitNavigation, request.get());
    return;
  }
  if (ContentBrowserClient* client =
          GetContentClient() ? GetContentClient()->browser() : nullptr) {
    // They stay with the request, as later redirects and the response are put to the same
    // throttles.
    request->throttles_ = client->CreateThrottlesForNavigation(request.get());
  }
  if (!RunThrottles(request.get(), &NavigationThrottle::WillStartRequest)) {
    return;
  }
  PostStep(&WebContentsImpl::LoadResponse, request.get());
}

// Picks the loader by URL, and the order decides. Built-in pages come first, then http and https,
// then a factory the embedder offers for the scheme, then another application. What remains, such
// as file, data and about: URLs, is read here in one go. A redirect comes back to this step with
// its new URL.
void WebContentsImpl::LoadResponse(base::WeakPtr<NavigationRequest> request) {
  if (WebUIImpl::IsWebUIURL(browser_context_, request->GetURL())) {
    StartWebUILoad(request.get());
    return;
  }
  if (request->GetURL().SchemeIs("http") ||
      request->GetURL().SchemeIs("https")) {
    StartHttpLoad(request.get());
    return;
  }
  if (StartNonNetworkLoad(request.get())) {
    return;
  }
  if (IsExternalScheme(request->GetURL()) &&
      HandOutExternalUrl(request.get())) {
    return;
  }
  // The text was given by the parent's document and kept on the node. Without it, about:srcdoc
  // goes to LoadBody and ends as an unknown scheme.
  if (request->GetURL().spec() == "about:srcdoc" && request->node_->srcdoc_) {
    request->body_ = *request->node_->srcdoc_;
    request->net_error_code_ = net::OK;
  } else {
    request->net_error_code_ = LoadBody(request->GetURL(), &request->body_);
  }
  request->mime_type_ = MimeTypeOfBody(request->GetURL());
  // A failed load skips the response throttles and still goes on to commit, where the error code
  // turns it into an error page.
  if (request->net_error_code_ == net::OK &&
      !RunThrottles(request.get(), &NavigationThrottle::WillProcessResponse)) {
    return;
  }
  PostStep(&WebContentsImpl::CommitNavigation, request.get());
}

bool WebContentsImpl::WebSecurityEnabled() {
  WebPreferences prefs;
  if (ContentBrowserClient* client =
          GetContentClient() ? GetContentClient()->browser() : nullptr) {
    client->OverrideWebkitPrefs(this, nullptr, &prefs);
  }
  return prefs.web_security_enabled;
}

bool WebContentsImpl::MayLoadFromInitiator(const NavigationRequest& request) {
  const std::optional<url::Origin>& initiator =
      request.params().initiator_origin;
  // A page that is not itself a file may not open file URLs while web security is on. Loads
  // without an initiator, such as those the browser starts, and loads from file pages pass.
  if (!request.GetURL().SchemeIs("file") || !initiator ||
      initiator->scheme() == "file") {
    return true;
  }
  return !WebSecurityEnabled();
}

bool WebContentsImpl::MayRedirect(const NavigationRequest& request,
                                  const GURL& target) {
  // A redirect may lead to a file only from a file, unless web security is off. It looks at the
  // URL that redirected and not at the initiator.
  return !target.SchemeIs("file") || request.GetURL().SchemeIs("file") ||
         !WebSecurityEnabled();
}

// True means the navigation is over and `request` has been freed, so the caller must return at
// once. False leaves the request untouched for the next kind of loader.
bool WebContentsImpl::HandOutExternalUrl(NavigationRequest* request) {
  ContentBrowserClient* client =
      GetContentClient() ? GetContentClient()->browser() : nullptr;
  if (!client ||
      !client->HandleExternalProtocol(
          request->GetURL(),
          base::BindRepeating([](base::WeakPtr<WebContentsImpl> contents)
                                  -> WebContents* { return contents.get(); },
                              weak_factory_.GetWeakPtr()),
          request->node_->frame_tree_node_id(),
          request->params().has_user_gesture,
          request->node_->current_frame_host())) {
    return false;
  }
  // Another application opens it; this page stays as it was.
  base::WeakPtr<WebContentsImpl> self = weak_factory_.GetWeakPtr();
  request->net_error_code_ = net::ERR_ABORTED;
  FinishNavigation(request);
  if (self) {
    StopLoadingIfIdle();
  }
  return true;
}

void WebContentsImpl::StartHttpLoad(NavigationRequest* request) {
  network::mojom::NetworkContext* network_context =
      browser_context_
          ? browser_context_->GetDefaultStoragePartition()->GetNetworkContext()
          : nullptr;
  // Without a network context the load fails through the usual route and ends as an error page, so
  // observers still see it finish.
  if (!network_context) {
    OnHttpFailed(request, net::ERR_FAILED);
    return;
  }
  auto factory_params =
      std::make_unique<network::mojom::URLLoaderFactoryParams>();
  factory_params->process_id =
      request->node_->current_frame_host()->GetProcess()->GetID();
  // Which same-site cookies go: a top-level navigation's own site, else
  // the top frame's.
  if (request->node_->IsMainFrame()) {
    factory_params->is_main_frame_navigation = true;
  } else {
    // Climbs to the main frame, whose committed URL decides for a child frame which cookies count
    // as belonging to the page's own site.
    RenderFrameHost* top = request->node_->current_frame_host();
    while (top->GetParent()) {
      top = top->GetParent();
    }
    factory_params->site_for_cookies = top->GetLastCommittedURL();
  }
  factory_params->url_loader_network_observer =
      network_observer_.Bind(request->node_->IsMainFrame()
                                 ? LoadNetworkObserver::FrameKind::kMainFrame
                                 : LoadNetworkObserver::FrameKind::kSubframe);
  request->factory_.reset();
  // The request keeps the sending end and `receiver` is the other. The client gets a pointer to it
  // and may put a pipe of its own in its place; whatever then stands in `receiver` goes to the
  // network.
  mojo::PendingReceiver<network::mojom::URLLoaderFactory> receiver =
      request->factory_.BindNewPipeAndPassReceiver();
  // The embedder may put its own factory in front of the network's.
  if (ContentBrowserClient* client =
          GetContentClient() ? GetContentClient()->browser() : nullptr) {
    RenderFrameHostImpl* frame = request->node_->current_frame_host();
    client->WillCreateURLLoaderFactory(
        browser_context_, frame, frame->GetProcess()->GetID(),
        ContentBrowserClient::URLLoaderFactoryType::kNavigation,
        request->GetNavigationId(), &receiver, &factory_params->header_client,
        nullptr);
  }
  network_context->CreateURLLoaderFactory(std::move(receiver),
                                          std::move(factory_params));
  request->StartLoad(request->factory_.get());
}

bool WebContentsImpl::StartNonNetworkLoad(NavigationRequest* request) {
  const GURL& url = request->GetURL();
  // These schemes are served elsewhere, so the embedder is not asked about them. False sends the
  // caller on to its next choice and changes nothing in the request.
  if (!url.is_valid() || url.SchemeIs("data") || url.SchemeIs("about") ||
      url.SchemeIs("blob")) {
    return false;
  }
  ContentBrowserClient* client =
      GetContentClient() ? GetContentClient()->browser() : nullptr;
  if (!client) {
    return false;
  }
  mojo::PendingRemote<network::mojom::URLLoaderFactory> factory =
      client->CreateNonNetworkNavigationURLLoaderFactory(
          url.scheme(), request->node_->frame_tree_node_id());
  if (!factory.is_valid()) {
    return false;
  }
  request->factory_.reset();
  request->factory_.Bind(std::move(factory));
  request->StartLoad(request->factory_.get());
  return true;
}

void WebContentsImpl::OnLoaderRedirect(NavigationRequest* request,
                                       const net::RedirectInfo& redirect) {
  if (!MayRedirect(*request, redirect.new_url)) {
    // The loader is stopped before the failure is noted, or its later reports would reach a
    // request that is already on its way to commit.
    request->ResetLoad();
    OnHttpFailed(request, net::ERR_UNSAFE_REDIRECT);
    return;
  }
  // The network stack has already decided how the method changes, so only the result is followed
  // here: a redirect that goes on as GET loses its form body.
  if (redirect.new_method == "GET") {
    DropPostBody(request);
  }
  // Changed before observers and throttles are called, as they read the new URL from the request.
  request->url_ = redirect.new_url;
  base::WeakPtr<WebContentsImpl> self = weak_factory_.GetWeakPtr();
  base::WeakPtr<NavigationRequest> weak_request = request->GetWeakPtr();
  for (WebContentsObserver& observer : observers()) {
    observer.DidRedirectNavigation(request);
  }
  if (!self || !weak_request ||
      !RunThrottles(request, &NavigationThrottle::WillRedirectRequest)) {
    return;
  }
  // The loader waits at the redirect until told to go on. If a throttle cancelled, this is not
  // reached and the loader goes away with the request.
  request->loader_->FollowRedirect({}, net::HttpRequestHeaders(),
                                   net::HttpRequestHeaders(), std::nullopt);
}

void WebContentsImpl::OnHttpResponse(
    NavigationRequest* request,
    const network::mojom::URLResponseHead& head,
    std::string body) {
  const int code = head.headers ? head.headers->response_code() : -1;
  std::string location;
  // A redirect can also arrive as a finished response, and is then followed here by a new load. A
  // 3xx answer without a Location header is shown like any other document.
  if (code >= 300 && code < 400 && head.headers &&
      head.headers->GetNormalizedHeader("Location", &location)) {
    GURL target(location);
    if (!target.is_valid() && location.starts_with('/')) {
      const GURL& current = request->GetURL();
      // A target that starts with a slash has no scheme or host and is joined to those of the
      // current URL. From port 8080 of a host, "/next" leads to /next on the same host and port.
      target =
          GURL(current.scheme() + "://" + current.host() +
               (current.port().empty() ? "" : ":" + current.port()) + location);
    }
    if (!MayRedirect(*request, target)) {
      OnHttpFailed(request, net::ERR_UNSAFE_REDIRECT);
      return;
    }
    // These three codes turn a form's POST into a GET. Other redirect codes, such as 307, keep the
    // method and the body.
    if (code == 301 || code == 302 || code == 303) {
      DropPostBody(request);
    }
    request->url_ = target;
    request->last_redirect_time_ = base::TimeTicks::Now();
    ++request->redirect_count_;
    base::WeakPtr<WebContentsImpl> self = weak_factory_.GetWeakPtr();
    base::WeakPtr<NavigationRequest> weak_request = request->GetWeakPtr();
    for (WebContentsObserver& observer : observers()) {
      observer.DidRedirectNavigation(request);
    }
    if (!self || !weak_request ||
        !RunThrottles(request, &NavigationThrottle::WillRedirectRequest)) {
      return;
    }
    // Goes back to the choice of loader, because the new URL may have another scheme than the old
    // one.
    PostStep(&WebContentsImpl::LoadResponse, request);
    return;
  }
  // A successful answer marked as an attachment becomes a download and leaves the page as it was.
  // Error answers are shown even if so marked, and so are answers to a POST, which the download's
  // plain URL could not repeat.
  if (code >= 200 && code < 300 && IsAttachment(head) &&
      request->params_.load_type != LOAD_TYPE_HTTP_POST) {
    DivertToDownload(request);
    return;
  }
  request->response_code_ = code;
  request->status_text_ = head.headers ? head.headers->GetStatusText() : "";
  request->mime_type_ = head.mime_type.empty() ? "text/html" : head.mime_type;
  request->last_modified_.clear();
  if (head.headers) {
    head.headers->GetNormalizedHeader("Last-Modified",
                                      &request->last_modified_);
  }
  request->response_headers_ = head.headers;
  request->body_ = std::move(body);
  if (!RunThrottles(request, &NavigationThrottle::WillProcessResponse)) {
    return;
  }
  PostStep(&WebContentsImpl::CommitNavigation, request);
}

void WebContentsImpl::DivertToDownload(NavigationRequest* request) {
  // The page stays; the URL is downloaded instead, as the contents' own.
  const GURL url = request->GetURL();
  // The URL was copied above because FinishNavigation frees the request. Ending with ERR_ABORTED
  // marks the navigation as not committed, so the current page and its entry remain.
  request->net_error_code_ = net::ERR_ABORTED;
  base::WeakPtr<WebContentsImpl> self = weak_factory_.GetWeakPtr();
  FinishNavigation(request);
  if (!self) {
    return;
  }
  StopLoadingIfIdle();
  if (!self || !GetBrowserContext()) {
    return;
  }
  DownloadUrlParameters parameters;
  parameters.url = url;
  parameters.web_contents = GetWeakPtr();
  GetBrowserContext()->GetDownloadManager()->DownloadUrl(std::move(parameters));
}

// static
void WebContentsImpl::DropPostBody(NavigationRequest* request) {
  // A form's POST redirected by 301, 302 or 303 goes on as a GET, as
  // browsers have it.
  if (request->params_.load_type == LOAD_TYPE_HTTP_POST) {
    request->params_.load_type = LOAD_TYPE_DEFAULT;
    request->params_.post_data.clear();
    request->params_.post_content_type.clear();
  }
}

void WebContentsImpl::OnHttpFailed(NavigationRequest* request, int error_code) {
  // A failure is not the end of the navigation: it is committed like a response, and the error
  // code makes CommitNavigation treat it as an error page.
  request->net_error_code_ = error_code;
  PostStep(&WebContentsImpl::CommitNavigation, request);
}

RenderFrameHostImpl* WebContentsImpl::ChooseFrameHost(
    NavigationRequest* request) {
  FrameTreeNode* node = request->node_;
  RenderFrameHostImpl* current = node->current_frame_host();
  const std::string site =
      RenderProcessHostImpl::SiteOf(browser_context_, request->GetURL());
  RenderProcessHostImpl* process = current->process();
  // The present host stays for moves within the document, for errors, for URLs without a site, and
  // when its process already serves the site. Otherwise the page goes from a process of site A to
  // one of site B, and a speculative host is made there.
  if (request->same_document_ || request->net_error_code_ != net::OK ||
      site.empty() || process->site() == site) {
    return current;
  }
  if (process->site().empty() &&
      process == root_->current_frame_host()->process() &&
      node->IsMainFrame()) {
    // The page's first site takes the page's first process.
    process->set_site(site);
    return current;
  }
  // Owned by the node until CommitNavigation swaps it in. If the navigation ends without a commit,
  // FinishNavigation retires it.
  node->speculative_ =
      CreateFrameHost(node, ProcessForSite(site),
                      RenderFrameHost::LifecycleState::kSpeculative);
  return node->speculative_.get();
}

void WebContentsImpl::SwapInSpeculativeHost(FrameTreeNode* node) {
  base::WeakPtr<WebContentsImpl> self = weak_factory_.GetWeakPtr();
  // The old host is kept in a local, so observers of RenderFrameHostChanged see two living hosts,
  // with the new one already current. If the contents was destroyed meanwhile, the old host ends
  // with this call.
  std::unique_ptr<RenderFrameHostImpl> old_host = std::move(node->current_);
  node->current_ = std::move(node->speculative_);
  node->current_->set_lifecycle_state(RenderFrameHost::LifecycleState::kActive);
  for (WebContentsObserver& observer : observers()) {
    observer.RenderFrameHostChanged(old_host.get(), node->current_.get());
  }
  if (!self) {
    return;
  }
  RetireFrameHost(std::move(old_host));
}

// Makes the result of a navigation the frame's current state, in a fixed order: choose a host,
// announce, swap hosts, drop the old document's children, record the history entry, finish the
// request, and send the document. Each round of observers may end the request or the contents,
// hence the repeated tests.
void WebContentsImpl::CommitNavigation(
    base::WeakPtr<NavigationRequest> request) {
  base::WeakPtr<WebContentsImpl> self = weak_factory_.GetWeakPtr();
  FrameTreeNode* node = request->node_;
  if (!request->same_document_ && request->net_error_code_ == net::OK &&
      GetContentClient() && GetContentClient()->browser()) {
    // A handler may show the response in place of the frame.
    std::optional<std::string> shown =
        GetContentClient()->browser()->InterceptNavigationResponse(
            request.get(), request->mime_type_,
            request->response_headers_.get(), &request->body_);
    if (!self || !request) {
      return;
    }
    if (shown) {
      request->body_ = std::move(*shown);
    }
  }
  RenderFrameHostImpl* host = ChooseFrameHost(request.get());
  if (!self || !request) {
    return;
  }
  request->frame_host_ = host;
  if (!request->same_document_) {
    for (WebContentsObserver& observer : observers()) {
      observer.ReadyToCommitNavigation(request.get());
    }
    if (!self || !request) {
      return;
    }
  }
  if (node->speculative_frame_host() == host) {
    SwapInSpeculativeHost(node);
    if (!self || !request) {
      return;
    }
  }
  // The children belong to the document being replaced. A move within the document keeps them.
  if (!request->same_document_) {
    RemoveChildren(node);
    if (!self || !request) {
      return;
    }
  }
  request->committed_ = true;
  request->error_page_ = request->net_error_code_ != net::OK;
  host->set_last_committed_url(request->GetURL());
  // The origin inherited from the opener holds only while the frame shows about:blank; any other
  // URL brings an origin of its own.
  if (!request->GetURL().SchemeIs("about") ||
      request->GetURL().path() != "blank") {
    host->set_initial_document_origin(std::nullopt);
  }
  if (!request->same_document_) {
    host->DidCommitNewDocument();
    // An error page gets no built-in page object, even when the failed URL was a built-in page's.
    host->SetWebUI(request->error_page_ ? nullptr
                                        : std::move(request->web_ui_));
  }
  if (node->IsMainFrame() && !request->same_document_) {
    // An error page is the engine's own document.
    set_contents_mime_type(request->error_page_ || request->mime_type_.empty()
                               ? std::string("text/html")
                               : request->mime_type_);
  }
  bool replaced = false;
  if (node->IsMainFrame()) {
    // The entry takes the URL the redirects ended at. A page's move inside
    // its document leaves another navigation's pending entry alone.
    if (!request->params().is_same_document_from_page) {
      // Frees the entry that request->entry_ may point to. Both branches below set that pointer
      // again before it is read.
      pending_entry_.reset();
    }
    const int history_index = request->history_index_;
    // The index counts only if it lies in the list and is still the pending one. If another
    // navigation changed it in between, the request is recorded as a new entry.
    if (history_index >= 0 && history_index < GetEntryCount() &&
        pending_entry_index_ == history_index) {
      // A history navigation makes its entry the current one again.
      pending_entry_index_ = -1;
      last_committed_index_ = history_index;
      request->entry_ = entries_[static_cast<size_t>(history_index)].get();
    } else {
      auto entry = std::make_unique<NavigationEntry>(
          request->GetURL(), request->params().transition_type);
      NavigationEntry* last = GetLastCommittedEntry();
      static int64_t last_document_sequence = 0;
      // Entries of one document share a number: moving from /p to /p#a copies it, while a newly
      // loaded document takes the next one from a counter shared by all contents.
      entry->set_document_sequence_number(request->same_document_ && last
                                              ? last->document_sequence_number()
                                              : ++last_document_sequence);
      if (request->params().is_same_document_from_page) {
        entry->SetPageState(request->params().page_state);
        if (last) {
          entry->SetTitle(last->GetTitle());
        }
      }
      // A replacing navigation takes the current entry's place and keeps
      // the ones after it; any other drops those, and the first navigation
      // replaces the initial entry.
      replaced = last && !last->IsInitialEntry() &&
                 request->params().should_replace_current_entry;
      if (replaced) {
        entries_[static_cast<size_t>(last_committed_index_)] = std::move(entry);
      } else {
        const bool replace_initial = last && last->IsInitialEntry();
        // Drops the entries after the current one. With A, B, C and B current, a load of D shrinks
        // the list to A, B and then adds D at index 2. With just the initial entry the list
        // shrinks to nothing and the new entry takes index 0.
        entries_.resize(static_cast<size_t>(last_committed_index_ +
                                            (replace_initial ? 0 : 1)));
        entries_.push_back(std::move(entry));
        last_committed_index_ = static_cast<int>(entries_.size()) - 1;
      }
      request->entry_ =
          entries_[static_cast<size_t>(last_committed_index_)].get();
    }

    LoadCommittedDetails details;
    details.entry = request->entry_;
    details.is_same_document = request->same_document_;
    details.did_replace_entry = replaced;
    details.is_main_frame = true;
    for (WebContentsObserver& observer : observers()) {
      observer.NavigationEntryCommitted(details);
    }
    if (!self || !request) {
      return;
    }
  } else {
    // A child frame's navigation adds no entry of its own; it belongs to the page's current one.
    request->entry_ = GetLastCommittedEntry();
  }
  const bool same_document = request->same_document_;
  const bool error_page = request->error_page_;
  const bool from_page = request->params().is_same_document_from_page;
  const bool traversal = request->history_index_ >= 0;
  // From here to the end the values come from locals, because FinishNavigation below frees the
  // request.
  const GURL url = request->GetURL();
  std::string body = std::move(request->body_);
  // The document's referrer policy is its answer's header; an about:
  // document keeps its initiator's, through PageReferrerOf.
  std::string policy_header;
  if (!same_document && !error_page && request->response_headers_) {
    request->response_headers_->GetNormalizedHeader("Referrer-Policy",
                                                    &policy_header);
  }
  const ReferrerPolicy document_policy =
      ReferrerPolicyFromHeader(policy_header)
          .value_or(ReferrerPolicy::kDefault);
  if (!same_document) {
    host->set_referrer_policy(document_policy);
    host->set_sandbox_flags(SandboxFlagsForCommit(node, request.get()));
  }
  // A data document runs with an opaque origin, maybe in a renderer of
  // its own: the origin of the page that made it, as the browser knows it,
  // goes with it (its initiator's, else its parent frame's).
  std::string precursor;
  if (!same_document && url.SchemeIs("data")) {
    const std::optional<url::Origin>& initiator =
        request->params().initiator_origin;
    if (initiator && !initiator->opaque()) {
      precursor = initiator->Serialize();
    } else if (node->parent() && node->parent()->current_frame_host()) {
      const url::Origin parent =
          node->parent()->current_frame_host()->GetLastCommittedOrigin();
      precursor = parent.opaque() ? std::string() : parent.Serialize();
    }
  }
  // Six facts joined by line breaks: referrer, last-modified date, referrer policy, precursor
  // origin, sandbox flags and timings. An unknown fact leaves its line empty, so the others keep
  // their places. The string is built before FinishNavigation, since half of it comes from the
  // request.
  const std::string facts =
      ReferrerForTarget(request->GetReferrer(), url).spec() + "\n" +
      request->last_modified_ + "\n" + ReferrerPolicyToken(document_policy) +
      "\n" + precursor + "\n" +
      blink::SandboxFlagsToText(host->GetSandboxFlags()) + "\n" +
      request->TimingFacts();
  // Observers hear of the end before the document is sent, and may start another navigation or
  // remove the frame. The tests below therefore look at the node again.
  FinishNavigation(request.get());
  if (!self) {
    return;
  }
  // Moves the browser made are reported to the document: a history step as kTraversal, others as
  // kFragment. The entry's saved state goes along, so the page can restore what it kept there.
  if (same_document && !from_page && !error_page && node->IsMainFrame() &&
      node->current_frame_host() == host) {
    // The document hears what the browser moved, and where it now stands;
    // a move of its own it knows already.
    NavigationEntry* entry = GetLastCommittedEntry();
    host->process()->UpdateDocumentHistory(
        host->GetRoutingID(),
        traversal ? mojom::DocumentHistoryStep::kTraversal
                  : mojom::DocumentHistoryStep::kFragment,
        last_committed_index_, GetEntryCount(), url,
        entry ? entry->GetPageState() : std::string());
  }
  if (!same_document) {
    host->set_has_before_unload_listeners(false);
  }
  // An error page is the engine's own: it loads at once, and a parent
  // waiting for the frame hears so.
  if (error_page && !same_document && !node->navigation_ &&
      node->current_frame_host() == host) {
    SendChildLoad(node, /*loaded=*/true);
  }
  // Only a new document without an error, whose frame was neither navigated again nor given
  // another host, goes on to the renderer. The others have nothing more to load, so the page may
  // be idle now.
  if (same_document || error_page || node->navigation_ ||
      node->current_frame_host() != host) {
    StopLoadingIfIdle();
    return;
  }
  if (node->IsMainFrame()) {
    // These belong to the previous document. Left standing, they would suppress the title report
    // of the new one or ask it about leaving without cause.
    title_received_ = false;
    page_before_unload_ = false;
    if (GetThemeColor()) {
      OnThemeColor(std::nullopt);
      if (!self) {
        return;
      }
    }
  }
  CommitDocument(host, url, std::move(body), facts);
}

void WebContentsImpl::CommitDocument(RenderFrameHostImpl* host,
                                     const GURL& url,
                                     std::string body,
                                     const std::string& facts) {
  // Set before any of the ways below, so the page counts as busy until OnDocumentLoaded clears it
  // or the load is stopped.
  host->set_document_loading(true);
  if (g_document_committer) {
    g_document_committer->CommitDocument(host, url, std::move(body));
    return;
  }
  // Starts the renderer if need be. If it cannot be used, the document is only reported as loaded
  // by CommitWithoutRenderer.
  if (host->process()->Init(host)) {
    if (!host->process()->HasFrame(host->GetRoutingID())) {
      CreateRendererFrame(host);
    }
    // Loaders, frame ids, document facts, media, screen and state are sent ahead of the document,
    // so they are at the renderer when the document starts. Moving one behind CommitDocument would
    // let the page's first scripts run without it.
    host->process()->UpdateSubresourceLoaderFactories(
        host->GetRoutingID(), CreateSubresourceLoaderFactories(host, url));
    SendFrameIds(host);
    host->process()->DeliverWindowNotice(host->GetRoutingID(),
                                         mojom::WindowNotice::kDocumentFacts, 0,
                                         std::string(), facts);
    // Size, colour scheme and zoom are sent for the page as a whole, and therefore only with the
    // main frame's document.
    if (!host->GetParent()) {
      SendPageMedia(host, url);
    }
    SendPageScreen(host);
    SendPageState(host);
    host->process()->CommitDocument(host->GetRoutingID(), url, body);
    // Input for a frame in another renderer than its parent's goes to it
    // by where its iframe shows.
    if (auto* parent = static_cast<RenderFrameHostImpl*>(host->GetParent());
        parent && parent->process() != host->process()) {
      WatchChildFrameBoxes(parent);
    }
    // Comes after the commit, so that messages held for this window meet its new document and not
    // the one before.
    DeliverPendingWindowMessages(host);
    if (host->frame_tree_node() && host->frame_tree_node()->IsMainFrame()) {
      // A document the history came back to gets its entry's state again.
      NavigationEntry* entry = GetLastCommittedEntry();
      host->process()->UpdateDocumentHistory(
          host->GetRoutingID(), mojom::DocumentHistoryStep::kEntries,
          last_committed_index_, GetEntryCount(), url,
          entry ? entry->GetPageState() : std::string());
    }
    return;
  }
  CommitWithoutRenderer(host);
}

void WebContentsImpl::OnPageMediaChanged() {
  SendPageMedia(root_->current_frame_host());
}

void WebContentsImpl::OnNativeThemeUpdated(
    ui::NativeTheme* /*observed_theme*/) {
  SendPageMedia(root_->current_frame_host());
}

void WebContentsImpl::SendPageMedia(RenderFrameHostImpl* host,
                                    const GURL& url) {
  if (!host || !host->process()) {
    return;
  }
  HostZoomMap* zoom_map = HostZoomMap::GetForWebContents(this);
  if (zoom_map) {
    // Remembered so that OnZoomLevelChanged can tell whether the page already has the level. While
    // a document is committed its own URL is passed in; other callers leave it out and the last
    // committed URL is used.
    sent_zoom_level_ = zoom_map->GetZoomLevelForFrame(
        host->GetGlobalId(), url.is_valid() ? url : GetLastCommittedURL());
  }
  sent_device_scale_factor_ = GetPageScreen().device_scale_factor;
  host->process()->UpdatePageMedia(
      host->GetRoutingID(), GetPageMediaSize(),
      ui::NativeTheme::GetInstanceForWeb()->ShouldUseDarkColors(),
      sent_zoom_level_, emulates_mobile_screen(), sent_device_scale_factor_);
}

void WebContentsImpl::OnZoomLevelChanged(
    const HostZoomMap::ZoomLevelChange& /*change*/) {
  RenderFrameHostImpl* host = root_ ? root_->current_frame_host() : nullptr;
  // The map reports changes that may concern other pages too. If the level for this page is the
  // one last sent, nothing goes out.
  if (!host || being_destroyed_ ||
      HostZoomMap::GetZoomLevel(this) == sent_zoom_level_) {
    return;
  }
  SendPageMedia(host);
}

// Gathers the loaders a document uses for its own requests: some by scheme, and a default one that
// leads to the network. The embedder can add or replace entries for schemes and can place itself
// in front of the default. Without a network context the bundle is returned with no default
// loader.
blink::PendingURLLoaderFactoryBundle
WebContentsImpl::CreateSubresourceLoaderFactories(RenderFrameHostImpl* host,
                                                  const GURL& url) {
  blink::PendingURLLoaderFactoryBundle factories;
  const int process_id = host->GetProcess()->GetID();
  // A file document reads files; the embedder may put its own loader in
  // the engine's place.
  if (url.SchemeIs("file")) {
    factories.scheme_specific_factories["file"] = CreateFileURLLoaderFactory();
  }
  // A built-in page reads its own host's documents.
  if (host->web_ui() && browser_context_) {
    // Keyed by the page's own scheme and limited to its host and the hosts it names as
    // requestable.
    factories.scheme_specific_factories[url.scheme()] =
        CreateWebUIURLLoaderFactory(browser_context_, host->web_ui()->GetURL(),
                                    host->web_ui()->GetRequestableHosts());
  }
  ContentBrowserClient* client =
      GetContentClient() ? GetContentClient()->browser() : nullptr;
  if (client) {
    client->RegisterNonNetworkSubresourceURLLoaderFactories(
        process_id, host->GetRoutingID(), &factories.scheme_specific_factories);
  }
  network::mojom::NetworkContext* network_context =
      browser_context_
          ? browser_context_->GetDefaultStoragePartition()->GetNetworkContext()
          : nullptr;
  if (!network_context) {
    return factories;
  }
  mojo::PendingReceiver<network::mojom::URLLoaderFactory> receiver =
      factories.default_factory.InitWithNewPipeAndPassReceiver();
  mojo::PendingRemote<network::mojom::TrustedURLLoaderHeaderClient>
      header_client;
  if (client) {
    client->WillCreateURLLoaderFactory(
        browser_context_, host, process_id,
        ContentBrowserClient::URLLoaderFactoryType::kDocumentSubResource,
        std::nullopt, &receiver, &header_client, nullptr);
  }
  auto params = std::make_unique<network::mojom::URLLoaderFactoryParams>();
  params->header_client = std::move(header_client);
  // An about: document has no address of use to the network, so the one of its nearest ancestor
  // with a real URL stands in.
  params->referrer_url = url.SchemeIs("about") ? PageReferrerOf(host).url : url;
  params->opaque_initiator = host->IsSandboxed(blink::WebSandboxFlags::kOrigin);
  params->process_id = process_id;
  RenderFrameHost* top = host;
  while (top->GetParent()) {
    top = top->GetParent();
  }
  params->top_frame_token = top->GetFrameToken();
  // For a main frame the document being committed decides. For a child frame it is the main
  // frame's committed URL, found by the climb above.
  params->site_for_cookies = top == host ? url : top->GetLastCommittedURL();
  if (client) {
    client->OverrideURLLoaderFactoryParams(
        browser_context_, url::Origin::Create(url),
        /*is_for_isolated_world=*/false, params.get());
  }
  // A document's own loads are never its frame's navigation.
  params->url_loader_network_observer =
      network_observer_.Bind(LoadNetworkObserver::FrameKind::kSubresource);
  network_context->CreateURLLoaderFactory(std::move(receiver),
                                          std::move(params));
  return factories;
}

void WebContentsImpl::CreateRendererFrame(RenderFrameHostImpl* host) {
  int parent_routing_id = 0;
  uint32_t index_in_parent = 0;
  FrameTreeNode* node = host->frame_tree_node();
  if (FrameTreeNode* parent = node->parent()) {
    RenderFrameHost* parent_host = host->GetParent();
    // A parent in another renderer is not there to hang the frame on.
    if (parent_host && parent_host->GetProcess() == host->GetProcess()) {
      parent_routing_id = parent_host->GetRoutingID();
    }
    for (size_t i = 0; i < parent->children().size(); ++i) {
      if (parent->children()[i].get() == node) {
        index_in_parent = static_cast<uint32_t>(i);
      }
    }
  }
  WebPreferences prefs;
  if (ContentBrowserClient* client =
          GetContentClient() ? GetContentClient()->browser() : nullptr) {
    client->OverrideWebkitPrefs(this, nullptr, &prefs);
  }
  std::vector<std::string> enabled_fields;
  for (const auto& [field, value] : prefs.embedder_fields) {
    // Only the fields that are switched on are passed, by name; a field left out counts as off.
    if (value) {
      enabled_fields.push_back(field);
    }
  }
  host->process()->CreateFrame(host->GetRoutingID(), parent_routing_id,
                               index_in_parent, enabled_fields);
  // The frame now exists for the renderer, so interface requests held back in waiting_ can follow.
  host->OnRendererFrameCreated();
}

// Puts one question to the throttles in order and stops at the first that cancels. False means the
// navigation is over or gone, and the caller must return without touching the request. CANCEL is
// the one result acted on; the others let the next throttle be asked.
bool WebContentsImpl::RunThrottles(NavigationRequest* request,
                                   ThrottleCall call) {
  base::WeakPtr<NavigationRequest> weak_request = request->GetWeakPtr();
  for (size_t i = 0; i < request->throttles_.size(); ++i) {
    NavigationThrottle::ThrottleCheckResult result =
        ((*request->throttles_[i]).*call)();
    // The throttle may have ended the navigation itself. The list of throttles is part of the
    // request, so even the loop condition must not be read then.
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

// Ends a navigation, committed or not, and reports it once. `owned` keeps the request alive until
// the observers were told and frees it on return, so callers must not use the pointer afterwards.
// A request the node does not hold, like a page's own move within its document, stays with its
// owner.
void WebContentsImpl::FinishNavigation(NavigationRequest* request) {
  // Take the navigation out first: observers may start another.
  std::unique_ptr<NavigationRequest> owned;
  FrameTreeNode* node = request->node_;
  if (node->navigation_.get() == request) {
    owned = std::move(node->navigation_);
  }
  if (!request->committed_) {
    // Cleared only if the pending entry is this request's own; a later navigation may already have
    // put another in its place.
    if (pending_entry_ && pending_entry_.get() == request->entry_) {
      pending_entry_.reset();
    }
    if (request->history_index_ >= 0 &&
        request->history_index_ == pending_entry_index_) {
      pending_entry_index_ = -1;
    }
    request->entry_ = nullptr;
    if (node->speculative_) {
      std::unique_ptr<RenderFrameHostImpl> unused =
          std::move(node->speculative_);
      // A host made for a document that will not come is retired like any other, so its process
      // can be dropped as well.
      RetireFrameHost(std::move(unused));
    }
    // A child frame's load that ended without a document: its parent's
    // load waits for it no more, unless a navigation took its place.
    if (node->parent() && node->current_frame_host() &&
        !node->current_frame_host()->GetLastCommittedURL().is_valid()) {
      // Posted, because right after this call a caller may start the navigation that replaces this
      // one, as LoadURLWithParams does. The task finds the frame by id and looks again whether it
      // still has neither a navigation nor a document.
      base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
          FROM_HERE,
          base::BindOnce(
              [](base::WeakPtr<WebContentsImpl> contents, int id) {
                FrameTreeNode* child =
                    contents ? contents->FindNode(id) : nullptr;
                if (child && !child->navigation_ &&
                    child->current_frame_host() &&
                    !child->current_frame_host()
                         ->GetLastCommittedURL()
                         .is_valid()) {
                  contents->SendChildLoad(child, /*loaded=*/false);
                }
              },
              weak_factory_.GetWeakPtr(), node->frame_tree_node_id()));
    }
  }
  base::WeakPtr<WebContentsImpl> self = weak_factory_.GetWeakPtr();
  for (WebContentsObserver& observer : observers()) {
    observer.DidFinishNavigation(request);
    if (!self) {
      return;
    }
  }
}

// A host of this contents showing its frame's document; null for any
// other frame.
RenderFrameHostImpl* WebContentsImpl::ActiveHost(RenderFrameHost* frame) {
  if (!frame || FromRenderFrameHost(frame) != this) {
    return nullptr;
  }
  auto* host = static_cast<RenderFrameHostImpl*>(frame);
  // A replaced host can still send messages for a while. Its state is no longer kActive, so what
  // it reports is not taken for the new document's.
  return host->GetLifecycleState() == RenderFrameHost::LifecycleState::kActive
             ? host
             : nullptr;
}

void WebContentsImpl::OnDocumentTitle(RenderFrameHost* frame,
                                      std::u16string title) {
  NavigationEntry* entry = GetLastCommittedEntry();
  if (frame != GetPrimaryMainFrame() || !entry || entry->IsInitialEntry()) {
    return;
  }
  // Marks that the document reported a title itself, so OnDocumentContentLoaded does not report an
  // empty one after it. The initial entry is passed over above, as it stands for no loaded page.
  title_received_ = true;
  entry->SetTitle(std::move(title));
  for (WebContentsObserver& observer : observers()) {
    observer.TitleWasSet(entry);
  }
}

void WebContentsImpl::OnDocumentContentLoaded(RenderFrameHost* frame) {
  if (!ActiveHost(frame)) {
    return;
  }
  base::WeakPtr<WebContentsImpl> self = weak_factory_.GetWeakPtr();
  NavigationEntry* entry = GetLastCommittedEntry();
  if (frame == GetPrimaryMainFrame() && entry && !entry->IsInitialEntry() &&
      !title_received_) {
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
  if (frame != GetPrimaryMainFrame()) {
    return;
  }
  // Kept on the frame before the observers run, so one that asks the frame for its icons gets the
  // new list.
  frame->set_favicon_urls(icons);
  for (WebContentsObserver& observer : observers()) {
    observer.DidUpdateFaviconUrl(frame, icons);
  }
}

void WebContentsImpl::OnDocumentLoaded(RenderFrameHost* frame) {
  RenderFrameHostImpl* host = ActiveHost(frame);
  if (!host) {
    return;
  }
  base::WeakPtr<WebContentsImpl> self = weak_factory_.GetWeakPtr();
  // A copy, since an observer may navigate the frame and change the URL behind a reference.
  const GURL url = frame->GetLastCommittedURL();
  for (WebContentsObserver& observer : observers()) {
    observer.DidFinishLoad(frame, url);
  }
  // Ends here if an observer destroyed the contents or the frame now has another state. Clearing
  // the flag below for a host no longer in use would say nothing about the new document.
  if (!self || ActiveHost(frame) != host) {
    return;
  }
  host->set_document_loading(false);
  FrameTreeNode* node = host->frame_tree_node();
  RenderFrameHost* parent = host->GetParent();
  // A parent in the same renderer sees its child finish by itself. One in another process learns
  // it only through this message and would otherwise wait with its own load event.
  if (node && parent && parent->GetProcess() != host->GetProcess()) {
    SendChildLoad(node, /*loaded=*/true);
  }
  StopLoadingIfIdle();
}

void WebContentsImpl::OnDocumentChildFrame(
    RenderFrameHost* frame,
    const std::string& name,
    const GURL& url,
    const std::optional<std::string>& srcdoc,
    const std::optional<std::string>& sandbox) {
  RenderFrameHostImpl* parent_host = ActiveHost(frame);
  if (!parent_host || !parent_host->frame_tree_node()) {
    return;
  }
  base::WeakPtr<WebContentsImpl> self = weak_factory_.GetWeakPtr();
  FrameTreeNode* parent = parent_host->frame_tree_node();
  // The policies wait under the child's index. It must be taken before the push below, while the
  // size still equals the place the new child will get: with two children present, the new one is
  // number 2.
  const std::optional<ReferrerPolicy> iframe_policy =
      parent_host->TakeChildReferrerPolicy(
          static_cast<uint32_t>(parent->children_.size()));
  parent->children_.push_back(std::make_unique<FrameTreeNode>(parent, name));
  FrameTreeNode* node = parent->children_.back().get();
  // Text and sandbox flags are put on the node before its first load begins, since LoadResponse
  // reads the text and the commit computes the flags for the node.
  node->srcdoc_ = srcdoc;
  if (sandbox) {
    node->sandbox_attribute_flags_ = blink::ParseWebSandboxPolicy(*sandbox);
  }
  // From here the frame is known by id. Observers and the embedder are called below and may remove
  // it, which would leave `node` dangling.
  const int id = node->frame_tree_node_id();
  node->current_ = CreateFrameHost(node, parent_host->process(),
                                   RenderFrameHost::LifecycleState::kActive);
  if (!self || !FindNode(id)) {
    return;
  }
  // The embedder may show a page of its own there, loaded as it starts
  // it: no initiator, no referrer.
  const GURL own = GetContentClient() && GetContentClient()->browser()
                       ? GetContentClient()->browser()->ChildFrameUrlOverride(
                             parent_host, url)
                       : GURL();
  if (!self || !FindNode(id)) {
    return;
  }
  if (own.is_valid()) {
    LoadURLParams params(own);
    params.frame_tree_node_id = id;
    LoadURLWithParams(params);
    return;
  }
  // A frame without a usable URL still gets a document, about:blank, with the parent's origin as
  // initiator.
  LoadURLParams params(url.is_valid() ? url : GURL("about:blank"));
  params.is_renderer_initiated = true;
  params.frame_tree_node_id = id;
  params.initiator_origin = InitiatorOriginOf(parent_host);
  params.referrer = PageReferrerOf(parent_host, iframe_policy);
  LoadURLWithParams(params);
}

void WebContentsImpl::OnDocumentChildFrameRemoved(RenderFrameHost* frame,
                                                  uint32_t index) {
  RenderFrameHostImpl* parent_host = ActiveHost(frame);
  FrameTreeNode* parent =
      parent_host ? parent_host->frame_tree_node() : nullptr;
  // The index comes from the renderer and may lag behind the browser's list, so one past the end
  // is ignored.
  if (!parent || index >= parent->children_.size()) {
    return;
  }
  RemoveChild(parent, index);
}

void WebContentsImpl::OnDocumentChildFrameSrcdoc(RenderFrameHost* frame,
                                                 uint32_t index,
                                                 const std::string& srcdoc) {
  RenderFrameHostImpl* parent_host = ActiveHost(frame);
  FrameTreeNode* parent =
      parent_host ? parent_host->frame_tree_node() : nullptr;
  if (!parent || index >= parent->children_.size()) {
    return;
  }
  FrameTreeNode* node = parent->children_[index].get();
  // Replaced before the load is queued, because LoadResponse takes the text from the node when it
  // runs.
  node->srcdoc_ = srcdoc;
  LoadURLParams params(GURL("about:srcdoc"));
  params.is_renderer_initiated = true;
  params.frame_tree_node_id = node->frame_tree_node_id();
  params.initiator_origin = InitiatorOriginOf(parent_host);
  params.referrer = PageReferrerOf(parent_host);
  LoadURLWithParams(params);
}

void WebContentsImpl::OnDocumentThemeColor(RenderFrameHost* frame,
                                           std::optional<uint32_t> argb) {
  if (frame == GetPrimaryMainFrame()) {
    OnThemeColor(argb);
  }
}

void WebContentsImpl::NavigateFromPage(RenderFrameHost* frame,
                                       const GURL& url) {
  NavigateFromPage(frame, url, PageNavigationParams());
}

void WebContentsImpl::NavigateFromPage(RenderFrameHost* frame,
                                       const GURL& url,
                                       const PageNavigationParams& page) {
  RenderFrameHostImpl* host = ActiveHost(frame);
  if (!host || !host->frame_tree_node() || !url.is_valid()) {
    return;
  }
  // A form's post from a document sandboxed without allow-forms: its
  // renderer should have held it back.
  if (page.method == "POST" &&
      host->IsSandboxed(blink::WebSandboxFlags::kForms)) {
    return;
  }
  if (page.before_unload.has_value()) {
    // The page's answer takes the before-unload road: the delegate may
    // hold back a navigation the page agreed to.
    base::WeakPtr<WebContentsImpl> self = weak_factory_.GetWeakPtr();
    // The delegate sees the page's answer and may turn it either way. The host is tested again
    // afterwards, as the delegate may have closed the page or moved the frame on.
    bool proceed = *page.before_unload;
    if (WebContentsDelegate* delegate = GetDelegate()) {
      delegate->BeforeUnloadFired(this, *page.before_unload, &proceed);
      if (!self || ActiveHost(frame) != host) {
        return;
      }
    }
    if (!proceed) {
      return;
    }
  }
  LoadURLParams params(url);
  params.is_renderer_initiated = true;
  params.initiator_origin = InitiatorOriginOf(host);
  // An empty policy means the page asked for none, and so does a text that names no known policy;
  // the document's own then applies.
  params.referrer = PageReferrerOf(
      host, page.referrer_policy.empty()
                ? std::nullopt
                : ReferrerPolicyFromHeader(page.referrer_policy));
  params.initiator_frame_token = host->GetGlobalFrameToken();
  params.should_replace_current_entry = page.replace_current_entry;
  SetFormBody(page, &params);
  if (!host->frame_tree_node()->IsMainFrame()) {
    params.frame_tree_node_id = host->frame_tree_node_id();
  }
  LoadURLWithParams(params);
}

// static
void WebContentsImpl::SetFormBody(const PageNavigationParams& page,
                                  LoadURLParams* params) {
  // The body is taken only for a POST with one of the types IsFormContentType accepts. In other
  // cases the parameters stay as they were and the URL is loaded without a body.
  if (page.method == "POST" && IsFormContentType(page.content_type)) {
    params->load_type = LOAD_TYPE_HTTP_POST;
    params->post_data = page.body;
    params->post_content_type = page.content_type;
    params->transition_type = kFormSubmitTransition;
  }
}

void WebContentsImpl::DownloadFromPage(RenderFrameHost* frame,
                                       const GURL& url,
                                       const std::string& suggested_name) {
  RenderFrameHostImpl* host = ActiveHost(frame);
  if (host && host->IsSandboxed(blink::WebSandboxFlags::kDownloads)) {
    host->AddMessageToConsole(
        3,
        "Download is disallowed. The frame initiating or instantiating the "
        "download is sandboxed, but the flag 'allow-downloads' is not set.");
    return;
  }
  // A page reaches the network this way, never the files of the machine.
  if (!host || !url.is_valid() ||
      !(url.SchemeIs("http") || url.SchemeIs("https")) ||
      !GetBrowserContext()) {
    return;
  }
  DownloadUrlParameters parameters;
  parameters.url = url;
  // The referrer is the address of the frame that asked, which for a child frame differs from the
  // page's.
  parameters.referrer = host->GetLastCommittedURL();
  parameters.has_user_gesture = true;
  parameters.suggested_name = suggested_name;
  parameters.web_contents = GetWeakPtr();
  GetBrowserContext()->GetDownloadManager()->DownloadUrl(std::move(parameters));
}

void WebContentsImpl::OnDocumentSameDocumentNavigation(
    RenderFrameHost* frame,
    const GURL& url,
    bool replace_current_entry,
    const std::string& state) {
  RenderFrameHostImpl* host = ActiveHost(frame);
  if (!host || !host->frame_tree_node() || !url.is_valid()) {
    return;
  }
  FrameTreeNode* node = host->frame_tree_node();
  // A document moves only inside its own origin; one of an opaque origin
  // only to its own fragments.
  const GURL& current = host->GetLastCommittedURL();
  // A page at /a may report /b of its own origin, and an opaque one may only change what follows
  // "#". Origins are compared in serialized form; opaque ones are ruled out before, since they all
  // serialize alike.
  const url::Origin origin = url::Origin::Create(current);
  if (url.GetWithoutRef() != current.GetWithoutRef() &&
      (origin.opaque() ||
       url::Origin::Create(url).Serialize() != origin.Serialize())) {
    return;
  }
  LoadURLParams params(url);
  params.is_renderer_initiated = true;
  params.initiator_origin = InitiatorOriginOf(host);
  params.initiator_frame_token = host->GetGlobalFrameToken();
  params.frame_tree_node_id = node->frame_tree_node_id();
  params.should_replace_current_entry = replace_current_entry;
  params.is_same_document_from_page = true;
  params.page_state = state;
  // Already done in the page: recorded now, without waiting, and beside
  // any navigation of the frame in flight.
  auto request = std::make_unique<NavigationRequest>(NextNavigationId(), this,
                                                     params, node);
  request->same_document_ = true;
  base::WeakPtr<WebContentsImpl> self = weak_factory_.GetWeakPtr();
  base::WeakPtr<NavigationRequest> weak = request->GetWeakPtr();
  for (WebContentsObserver& observer : observers()) {
    observer.DidStartNavigation(request.get());
  }
  if (!self || !weak) {
    return;
  }
  // Called directly, as the page has already moved. The request belongs to this function and is
  // not put on the node, so a navigation of the frame in flight keeps its place and
  // FinishNavigation does not free this one.
  CommitNavigation(weak);
}

void WebContentsImpl::OnDocumentHistoryTraversal(RenderFrameHost* frame,
                                                 int offset) {
  if (!ActiveHost(frame)) {
    return;
  }
  // A step of 0 is a reload, as the history interface of pages defines it. Other offsets count
  // from the current entry, negative ones going back.
  if (offset == 0) {
    Reload(ReloadType::NORMAL, true);
    return;
  }
  GoToOffset(offset);
}

}  // namespace content
