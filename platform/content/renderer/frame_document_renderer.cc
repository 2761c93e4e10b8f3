/*
 * Keeps the renderer's frames in a table keyed by routing id and carries traffic both ways between
 * them and the browser. Calls from the browser find the frame and load documents, run scripts,
 * paint surfaces or pass on state; loader factories and interface requests that come before their
 * frame are parked until it is created. Events of a document go out through its frame's delegate
 * and end in one shared Report. Frames that a page's script can reach before the browser has
 * created them wait in side tables, from where they are adopted on creation or dropped.
 */
#include "platform/content/renderer/frame_document_renderer.h"

#include <v8-container.h>
#include <v8-exception.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-locker.h>
#include <v8-primitive.h>
#include <v8-promise.h>
#include <v8-script.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/json/json_writer.h"
#include "platform/base/logging.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/blink/public/common/devtools/devtools_session.h"
#include "platform/blink/public/common/loader/url_loader_factory_bundle.h"
#include "platform/blink/renderer/dedicated_worker.h"
#include "platform/blink/renderer/devtools_agent.h"
#include "platform/blink/renderer/main_thread_isolate.h"
#include "platform/blink/renderer/page_navigation.h"
#include "platform/blink/renderer/page_subresources.h"
#include "platform/blink/renderer/page_surface.h"
#include "platform/blink/renderer/page_windows.h"
#include "platform/content/public/common/content_client.h"
#include "platform/content/public/common/web_preferences.h"
#include "platform/content/public/renderer/content_renderer_client.h"
#include "platform/content/public/renderer/v8_value_converter.h"
#include "platform/content/renderer/embedded_worker_dispatcher.h"
#include "platform/content/renderer/render_frame_impl.h"

namespace content {
namespace {

// A page's navigation request as the browser reads it from a report.
std::vector<std::string> NavigationItems(
    const blink::PageNavigationRequest& request) {
  using BeforeUnload = blink::PageNavigationRequest::BeforeUnload;
  // A request that carries no before-unload answer gives the empty text, which keeps it apart from
  // a refusal.
  const char* answer =
      request.before_unload == BeforeUnload::kProceed   ? "proceed"
      : request.before_unload == BeforeUnload::kRefused ? "refuse"
                                                        : "";
  // The items are read by position, so an unused one stays in place as an empty text. A POST that
  // replaces the current entry, with no answer and no policy, gives POST, the body, its type,
  // "replace", "" and "".
  return {request.method,
          request.body,
          request.content_type,
          request.replace ? "replace" : "",
          answer,
          request.referrer_policy};
}

// The renderer of a script run that awaits a promise; the run's routing id
// and request travel in the settle functions' data.
base::WeakPtr<FrameDocumentRenderer>& AwaitingRenderer() {
  // There is one slot for the process, filled by the constructor, so a renderer made later takes
  // it over. The pointer is weak and reads as null once that renderer is gone.
  static base::WeakPtr<FrameDocumentRenderer> renderer;
  return renderer;
}

// Runs as the fulfil or reject handler of a promise that RunScript left pending, possibly long
// after that call returned. It finds its way back from the two-element array in the function's
// data: the routing id first, the request second.
void SettleAwaitedScript(const v8::FunctionCallbackInfo<v8::Value>& info,
                         bool success) {
  FrameDocumentRenderer* renderer = AwaitingRenderer().get();
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  v8::Local<v8::Array> data = info.Data().As<v8::Array>();
  v8::Local<v8::Value> routing_id;
  v8::Local<v8::Value> request;
  // A promise can settle after the renderer is gone; then nobody is left to report through and the
  // result is dropped.
  if (!renderer || !data->Get(context, 0).ToLocal(&routing_id) ||
      !data->Get(context, 1).ToLocal(&request)) {
    return;
  }
  // The casts need no type check because RunScript itself put a signed and an unsigned integer
  // into the array. The settled value, or the reason of the rejection, is the handler's first
  // argument.
  renderer->ReportScriptResult(routing_id.As<v8::Int32>()->Value(),
                               request.As<v8::Uint32>()->Value(), success,
                               context, info[0]);
}

// The name, message and stack of a thrown error, as texts; a part that
// does not read as a string is empty.
std::vector<std::string> ReadErrorParts(v8::Local<v8::Context> context,
                                        v8::Local<v8::Object> error) {
  v8::Isolate* isolate = context->GetIsolate();
  std::vector<std::string> parts;
  for (const char* key : {"name", "message", "stack"}) {
    // Reading a property can run a getter of the page, which may throw. A catcher for each key
    // swallows that, so one failing part does not disturb the reading of the next.
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Value> part;
    std::string text;
    v8::Local<v8::String> name;
    // Only real strings are taken and nothing is converted: an error whose message was set to the
    // number 42 gives an empty message.
    if (v8::String::NewFromUtf8(isolate, key).ToLocal(&name) &&
        error->Get(context, name).ToLocal(&part) && part->IsString()) {
      v8::String::Utf8Value utf8(isolate, part);
      text.assign(*utf8, utf8.length());
    }
    // Pushed even when empty, so the result has three entries in the order of the keys and can be
    // read by position.
    parts.push_back(std::move(text));
  }
  return parts;
}

// Whether a thrown `value` is an error whose name and message go with it:
// the engine's own errors and a DOMException.
bool IsThrownError(v8::Local<v8::Context> context, v8::Local<v8::Value> value) {
  if (value->IsNativeError()) {
    return true;
  }
  // Script can throw or reject with anything. This test keeps a plain text, a number or undefined
  // away from the cast to an object below.
  if (!value->IsObject()) {
    return false;
  }
  // A DOMException is not one of the engine's native errors, so it is recognised by the name of
  // its constructor.
  const v8::String::Utf8Value name(
      context->GetIsolate(), value.As<v8::Object>()->GetConstructorName());
  return *name && std::string_view(*name) == "DOMException";
}

}  // namespace

// One frame of the renderer: its render frame, whose document's events it
// relays.
class FrameDocumentRenderer::Frame : public blink::PageDocumentDelegate {
 public:
  // A non-zero `parent_routing_id` without a local `parent` names a
  // parent in another renderer.
  Frame(FrameDocumentRenderer* owner,
        int32_t routing_id,
        int32_t parent_routing_id,
        RenderFrameImpl* parent,
        int index_in_parent,
        WebPreferences prefs)
      : owner_(owner), routing_id_(routing_id) {
    // An empty iframe's frame may be here already, on its initial document.
    if (parent) {
      // Matched by parent and index, since the browser's routing id was not known when the
      // provisional frame was made. When the parent is in another renderer neither lookup runs,
      // and the frame is created new.
      render_frame_ = owner->TakeProvisionalChild(parent, index_in_parent);
    } else if (parent_routing_id == 0) {
      // So may a window its opener here just opened.
      render_frame_ = owner->TakeOpenedWindow(routing_id);
    }
    // Adopting keeps the existing frame and its document, so what script already holds of that
    // window stays valid, and gives it the browser's routing id and preferences.
    if (render_frame_) {
      render_frame_->Adopt(routing_id, std::move(prefs));
    } else {
      // With parent_routing_id 7 and no frame 7 here, `parent` is null but the id is not zero, so
      // the frame is created with a remote parent. With id 0 it is created as a main frame.
      render_frame_ =
          parent || parent_routing_id == 0
              ? RenderFrameImpl::Create(parent, routing_id, std::move(prefs))
              : RenderFrameImpl::CreateWithRemoteParent(routing_id,
                                                        std::move(prefs));
    }
    render_frame_->set_index_in_parent(index_in_parent);
    // The web frame keeps a plain pointer to this object, which the destructor takes back before
    // the object goes.
    render_frame_->GetWebFrame()->set_document_observer(this);
  }

  // The order matters: the client hears of the document's end while the document still exists,
  // then the observer is cleared so that teardown of the render frame cannot call into an object
  // that is half destroyed.
  ~Frame() override {
    DropDocument();
    render_frame_->GetWebFrame()->set_document_observer(nullptr);
    render_frame_.reset();
  }

  // Replaces the frame's document. The old one is dropped first, because document() gives the new
  // one after the load, and the number is set before the load so that events reported while
  // loading carry the new document's number.
  void Commit(uint32_t number,
              const std::string& url,
              const std::string& body) {
    DropDocument();
    // Provisional children belong to the old document's iframes. Left in place, they could be
    // taken for iframes of the new document that have the same index.
    owner_->DropProvisionalChildren(render_frame_.get());
    number_ = number;
    std::string error;
    // After a failed load has_document_ stays false, so the client is told neither of a commit
    // nor, later, of a document's end.
    if (!render_frame_->LoadDocument(GURL(url), body, &error)) {
      LOG(ERROR) << "cannot parse " << url << ": " << error;
      // The frame still finishes, as an empty document would.
      Report(mojom::FrameDocumentEvent::kContentLoaded);
      Report(mojom::FrameDocumentEvent::kLoaded);
      return;
    }
    has_document_ = true;
    owner_->WatchFrameFocus(routing_id_);
    if (ContentRendererClient* client = GetRendererClient()) {
      client->DidCommitDocument(routing_id_, document());
    }
  }

  RenderFrameImpl* render_frame() const { return render_frame_.get(); }
  uint32_t number() const { return number_; }
  blink::PageDocument* document() const {
    return render_frame_->GetWebFrame()->document();
  }

  // blink::PageDocumentDelegate:
  void DescribeChildFrameNow(int index,
                             const blink::ChildFrame& frame) override {
    // Handled inside the renderer with no report, so that the child's initial document can exist
    // before the browser has answered.
    owner_->DescribeChildFrameNow(render_frame_.get(), index, frame);
  }
  void DidCreateChildFrame(const blink::ChildFrame& frame) override {
    // Bit 1 says that srcdoc is present and bit 2 that sandbox is, which the texts alone cannot
    // tell. An iframe with an empty sandbox attribute and no srcdoc gives value 2 and two empty
    // texts after the name.
    Report(mojom::FrameDocumentEvent::kChildFrame,
           (frame.srcdoc ? 1u : 0u) | (frame.sandbox ? 2u : 0u), true,
           frame.url.spec(),
           {frame.name, frame.srcdoc.value_or(std::string()),
            frame.sandbox.value_or(std::string())});
  }
  void DidChangeChildFrameSandbox(
      int index,
      const std::optional<std::string>& sandbox) override {
    // has_value separates an attribute that was removed from one that is present but empty; the
    // text is empty in both cases.
    Report(mojom::FrameDocumentEvent::kChildFrameSandbox,
           static_cast<uint32_t>(index), sandbox.has_value(),
           sandbox.value_or(std::string()));
  }
  void DidChangeChildFrameSrcdoc(int index,
                                 const std::string& srcdoc) override {
    Report(mojom::FrameDocumentEvent::kChildFrameSrcdoc,
           static_cast<uint32_t>(index), true, srcdoc);
  }
  void DidRemoveChildFrame(int index) override {
    Report(mojom::FrameDocumentEvent::kChildFrameRemoved,
           static_cast<uint32_t>(index), true);
  }
  void DidReceiveTitle(const std::string& title) override {
    Report(mojom::FrameDocumentEvent::kTitle, 0, false, title);
  }
  void DidChangeThemeColor(std::optional<uint32_t> argb) override {
    // Zero is also a possible colour, so has_value is what tells that the page has no theme
    // colour.
    Report(mojom::FrameDocumentEvent::kThemeColor, argb.value_or(0),
           argb.has_value());
  }
  void DidFinishDocumentLoad() override {
    Report(mojom::FrameDocumentEvent::kContentLoaded);
  }
  void DidUpdateFaviconUrls(
      const std::vector<blink::FaviconUrl>& icons) override {
    std::vector<std::string> items;
    // The list is flat, with three items for an icon: its URL, its type as a number and its sizes.
    // Two icons give six items, so an item added here changes the step at which the reader must
    // advance.
    for (const blink::FaviconUrl& icon : icons) {
      items.push_back(icon.icon_url.spec());
      items.push_back(std::to_string(static_cast<int>(icon.icon_type)));
      items.push_back(icon.sizes);
    }
    Report(mojom::FrameDocumentEvent::kFavicons, 0, false, std::string(),
           items);
  }
  void DidFinishLoad() override { Report(mojom::FrameDocumentEvent::kLoaded); }
  void AddConsoleMessage(blink::ConsoleMessageLevel level,
                         const std::string& message,
                         int line,
                         const std::string& source) override {
    Report(mojom::FrameDocumentEvent::kConsoleMessage,
           static_cast<uint32_t>(level), true, message,
           {std::to_string(line), source});
  }
  void RequestNavigation(const GURL& url,
                         blink::NavigationPolicy policy) override {
    Report(mojom::FrameDocumentEvent::kNavigate, static_cast<uint32_t>(policy),
           true, url.spec());
  }
  void RequestDownload(const GURL& url,
                       const std::string& suggested_name) override {
    // A download travels as a navigation with its own policy, and the suggested name is its single
    // item.
    Report(mojom::FrameDocumentEvent::kNavigate,
           static_cast<uint32_t>(blink::NavigationPolicy::kDownload), true,
           url.spec(), {suggested_name});
  }
  void RequestOpenWindow(const GURL& url,
                         const std::string& frame_name,
                         const std::string& features) override {
    // Takes the same path as window.open from script; the caller has no use for the window's id,
    // so it is dropped.
    OpenWindowFromScript(url, frame_name, features);
  }
  // Asks the browser for the window and returns its id, or 0 when none was opened. The answer
  // comes back within the call, because script expects the window as the result of window.open.
  int32_t OpenWindowFromScript(const GURL& url,
                               const std::string& frame_name,
                               const std::string& features) override {
    // A new window of no name is what "_blank" asks for.
    const std::string name = frame_name == "_blank" ? "" : frame_name;
    int32_t local_routing_id = 0;
    const int32_t window = owner_->OpenWindow(routing_id_, number_, url, name,
                                              features, &local_routing_id);
    // A local routing id means that the window's frame belongs in this renderer, so it is made at
    // once for the opener's script to use. Without one, the page gets just the id.
    if (window != 0 && local_routing_id != 0) {
      owner_->MakeOpenedWindow(render_frame_.get(), local_routing_id, window,
                               name);
    }
    return window;
  }
  void OpenedWindowClosed(int32_t window) override {
    owner_->DropOpenedWindow(window);
  }
  void NavigateWindow(int32_t target,
                      const blink::PageNavigationRequest& request) override {
    // The list stays empty for a request that is not a POST and has no policy.
    std::vector<std::string> items;
    if (request.method == "POST") {
      items = {request.method, request.body, request.content_type};
    }
    // The policy the page asked for, after the method's three.
    if (!request.referrer_policy.empty()) {
      // Pads the list so that the policy lands at index 3 whatever the method. A request that is
      // not a POST, with the policy "no-referrer", gives "GET", "", "" and "no-referrer"; a POST
      // keeps its three items and gains a fourth.
      items.resize(3);
      if (items[0].empty()) {
        items[0] = "GET";
      }
      items.push_back(request.referrer_policy);
    }
    Report(mojom::FrameDocumentEvent::kNavigateWindow,
           static_cast<uint32_t>(target), true, request.url.spec(), items);
  }
  std::string DocumentCookie() override {
    return owner_->GetDocumentCookie(routing_id_, number_);
  }
  void SetDocumentCookie(const std::string& line) override {
    owner_->SetDocumentCookie(routing_id_, number_, line);
  }
  void PostWindowMessage(
      int32_t target,
      const std::string& target_origin,
      const std::string& data,
      std::vector<blink::MessagePortChannel> ports) override {
    owner_->PostWindowMessage(routing_id_, number_, target, target_origin, data,
                              std::move(ports));
  }
  void DidSetReferrerPolicy(const std::string& token) override {
    // has_value is false for the policy of the document itself. The same event with has_value true
    // means a child frame, whose index is the value, so child 0 and the document stay apart.
    Report(mojom::FrameDocumentEvent::kReferrerPolicy, 0, false, token);
  }
  void DidSetChildFrameReferrerPolicy(int index,
                                      const std::string& token) override {
    Report(mojom::FrameDocumentEvent::kReferrerPolicy,
           static_cast<uint32_t>(index), true, token);
  }
  void BroadcastMessage(const std::string& name,
                        const std::string& data) override {
    Report(mojom::FrameDocumentEvent::kBroadcast, 0, false, data, {name});
  }
  void SendWebLock(uint32_t id,
                   const std::vector<std::string>& items) override {
    Report(mojom::FrameDocumentEvent::kWebLock, id, false, std::string(),
           items);
  }
  void DidChangeDedicatedWorker(int id,
                                bool started,
                                const GURL& url,
                                const std::string& name,
                                bool waiting) override {
    std::vector<std::string> items = {name};
    if (waiting) {
      // The second item is there just for a waiting worker, so its presence is the signal.
      items.push_back("waiting");
    }
    Report(mojom::FrameDocumentEvent::kDedicatedWorker,
           static_cast<uint32_t>(id), started, url.spec(), items);
  }
  void CloseWindow(int32_t target) override {
    Report(mojom::FrameDocumentEvent::kCloseWindow,
           static_cast<uint32_t>(target), true);
  }
  void FocusWindow(int32_t target) override {
    owner_->FocusWindowFromScript(routing_id_, number_, target);
  }
  void DraggableRegionsChanged(
      const std::vector<blink::DraggableRegion>& regions) override {
    std::vector<std::string> items;
    // One item holds a whole region as five numbers with spaces between them: a draggable strip
    // 800 wide and 32 high at the origin is "1 0 0 800 32". An empty list tells the browser that
    // no regions are left.
    for (const blink::DraggableRegion& region : regions) {
      items.push_back(std::to_string(region.draggable ? 1 : 0) + " " +
                      std::to_string(region.bounds.x()) + " " +
                      std::to_string(region.bounds.y()) + " " +
                      std::to_string(region.bounds.width()) + " " +
                      std::to_string(region.bounds.height()));
    }
    Report(mojom::FrameDocumentEvent::kDraggableRegions, 0, false,
           std::string(), items);
  }
  void RequestPageNavigation(
      const blink::PageNavigationRequest& request) override {
    Report(mojom::FrameDocumentEvent::kNavigate,
           static_cast<uint32_t>(blink::NavigationPolicy::kCurrentTab), true,
           request.url.spec(), NavigationItems(request));
  }
  void DidNavigateSameDocument(const GURL& url,
                               blink::SameDocumentKind kind,
                               const std::string& state) override {
    Report(mojom::FrameDocumentEvent::kSameDocumentNavigation,
           static_cast<uint32_t>(kind), true, url.spec(), {state});
  }
  void RequestHistoryTraversal(int offset) override {
    // The offset keeps its 32 bits when it is cast: -1 crosses as 4294967295 and is -1 again when
    // read as a signed number.
    Report(mojom::FrameDocumentEvent::kHistoryTraversal,
           static_cast<uint32_t>(offset), true);
  }
  void DidChangeBeforeUnloadListeners(bool has_listeners) override {
    Report(mojom::FrameDocumentEvent::kBeforeUnloadListeners,
           has_listeners ? 1 : 0, true);
  }
  // The browser's word on the frame's history, for the current document.
  void UpdateHistory(mojom::DocumentHistoryStep step,
                     int32_t index,
                     int32_t length,
                     const std::string& url,
                     const std::string& state) {
    blink::PageNavigation* navigation =
        render_frame_->GetWebFrame()->navigation();
    // The switch has no default, and UpdateDocumentHistory checks the range before it casts. A new
    // step therefore needs a case here as well as a higher count.
    switch (step) {
      case mojom::DocumentHistoryStep::kEntries:
        navigation->OnHistoryUpdated(index, length, state);
        return;
      // Both steps commit a navigation within the same document; the flag passed on is the one
      // difference between them.
      case mojom::DocumentHistoryStep::kFragment:
      case mojom::DocumentHistoryStep::kTraversal:
        navigation->OnSameDocumentCommitted(
            GURL(url), state, step == mojom::DocumentHistoryStep::kTraversal,
            index, length);
        return;
      case mojom::DocumentHistoryStep::kBeforeUnload:
        // The page is asked within this call, and its answer goes out at once with the current
        // document's number: 1 when AskBeforeUnload returns true, otherwise 0.
        Report(mojom::FrameDocumentEvent::kBeforeUnloadAnswer,
               navigation->AskBeforeUnload() ? 1 : 0, true);
        return;
    }
  }

 private:
  static ContentRendererClient* GetRendererClient() {
    return GetContentClient() ? GetContentClient()->renderer() : nullptr;
  }

  // Both Commit and the destructor call this. The flag makes the second call for the same document
  // do nothing, so the client hears of one end for one commit.
  void DropDocument() {
    if (!has_document_) {
      return;
    }
    // Cleared before the client is called, so that a client which reaches back here does not cause
    // a second notice.
    has_document_ = false;
    if (ContentRendererClient* client = GetRendererClient()) {
      if (blink::PageDocument* old = document()) {
        client->DocumentWillBeDestroyed(routing_id_, old);
      }
    }
  }

  void Report(mojom::FrameDocumentEvent event,
              uint32_t value = 0,
              bool has_value = false,
              const std::string& text = std::string(),
              const std::vector<std::string>& items = {}) {
    // The number goes with the event so that the browser can tell which document it came from,
    // even when another commit is already on its way.
    owner_->Report(routing_id_, number_, event, value, has_value, text, items);
  }

  // A plain pointer is enough, since the owner holds this object in its table and its destructor
  // empties that table first.
  FrameDocumentRenderer* const owner_;
  const int32_t routing_id_;
  // The browser's number of the current document.
  uint32_t number_ = 0;
  // Whether the client was told of the current document.
  bool has_document_ = false;
  std::unique_ptr<RenderFrameImpl> render_frame_;
};

FrameDocumentRenderer::FrameDocumentRenderer(
    v8::Isolate* isolate,
    mojo::AssociatedInterfaceChannel* channel)
    : isolate_(isolate) {
  // A renderer publishes its isolate only when none is published yet, and remembers that it did,
  // so that its destructor does not clear one that another owner published.
  if (!blink::MainThreadIsolate()) {
    blink::SetMainThreadIsolate(isolate_);
    publishes_isolate_ = true;
  }
  channel->AddInterface(
      mojom::FrameDocumentCommitter::Name_,
      base::BindRepeating(
          [](FrameDocumentRenderer* self, mojo::ScopedMessagePipeHandle pipe) {
            // A bound receiver must be released before it is bound again. A second request for the
            // interface thus replaces the first connection.
            self->receiver_.reset();
            self->receiver_.Bind(
                mojo::PendingReceiver<mojom::FrameDocumentCommitter>(
                    std::move(pipe)));
          },
          base::Unretained(this)));
  channel->GetAssociatedInterface(&host_);
  // The renderer's service workers run next to its frames.
  service_workers_ = std::make_unique<EmbeddedWorkerDispatcher>(channel);
  // Bound to weak pointers, so a request that arrives after this object is gone is not run on it.
  channel->SetFrameInterfaceBinder(base::BindRepeating(
      &FrameDocumentRenderer::BindFrameInterface, weak_factory_.GetWeakPtr()));
  channel->SetFrameAssociatedBinder(
      base::BindRepeating(&FrameDocumentRenderer::BindFrameAssociatedInterface,
                          weak_factory_.GetWeakPtr()));
  // From here on, promises awaited by scripts settle through this renderer.
  AwaitingRenderer() = weak_factory_.GetWeakPtr();
}

FrameDocumentRenderer::~FrameDocumentRenderer() {
  // Workers end before the frames and the isolate's owner go.
  service_workers_.reset();
  // The frames go before the isolate's owner does, each tree from its root.
  while (!frames_.empty()) {
    // Climbs from whichever frame comes first to the top of its tree. If 3 is a child of 9 and 9 a
    // child of 5, starting at 3 ends at 5, and deleting 5 takes 9 and 3 with it. A frame with a
    // remote parent has no entry in parents_ and so counts as a root.
    int32_t root = frames_.begin()->first;
    for (auto up = parents_.find(root); up != parents_.end();
         up = parents_.find(root)) {
      root = up->second;
    }
    DeleteFrameAndChildren(root);
  }
  if (publishes_isolate_) {
    blink::SetMainThreadIsolate(nullptr);
  }
}

// Makes the frame, puts it into the table and only then hands it what arrived early. That order is
// needed: the two calls that deliver the parked things look the frame up again and would park them
// once more if it were missing.
void FrameDocumentRenderer::CreateFrame(
    int32_t routing_id,
    int32_t parent_routing_id,
    uint32_t index_in_parent,
    const std::vector<std::string>& enabled_fields) {
  // A second request for the same id changes nothing; the existing frame keeps its document and
  // preferences.
  if (frames_.count(routing_id)) {
    return;
  }
  WebPreferences prefs;
  for (const std::string& field : enabled_fields) {
    prefs.embedder_fields.emplace_back(field, true);
  }
  RenderFrameImpl* parent = GetRenderFrame(parent_routing_id);
  // Only a parent in this renderer is recorded, so parents_ describes local trees, which are what
  // deletion walks.
  if (parent) {
    parents_[routing_id] = parent_routing_id;
  }
  frames_[routing_id] =
      std::make_unique<Frame>(this, routing_id, parent_routing_id, parent,
                              static_cast<int>(index_in_parent), prefs);
  // The factories go first, so that a binder run by the requests below finds a frame that can
  // already load.
  auto factories = waiting_factories_.find(routing_id);
  if (factories != waiting_factories_.end()) {
    UpdateSubresourceLoaderFactories(routing_id, std::move(factories->second));
    waiting_factories_.erase(routing_id);
  }
  auto waiting = waiting_interfaces_.find(routing_id);
  if (waiting == waiting_interfaces_.end()) {
    return;
  }
  // The list is moved out and its entry erased before anything is bound, so the loop does not
  // depend on the table while binders run.
  auto requests = std::move(waiting->second);
  waiting_interfaces_.erase(waiting);
  for (auto& [name, pipe] : requests) {
    BindFrameInterface(name, routing_id, std::move(pipe));
  }
}

// Routes an interface request by its name: the page's DevTools session, a worker's DevTools
// session, or whatever else the frame's observers take.
void FrameDocumentRenderer::BindFrameInterface(
    const std::string& name,
    int32_t routing_id,
    mojo::ScopedMessagePipeHandle pipe) {
  RenderFrameImpl* frame = GetRenderFrame(routing_id);
  if (!frame) {
    // The pipe is kept open and in order of arrival until CreateFrame delivers it, or until the
    // deletion of that id closes it.
    waiting_interfaces_[routing_id].emplace_back(name, std::move(pipe));
    return;
  }
  if (name == blink::kDevToolsSessionInterfaceName) {
    blink::DevToolsAgent::For(isolate_)->BindSession(frame->GetWebFrame(),
                                                     std::move(pipe));
    return;
  }
  constexpr std::string_view kWorkerPrefix =
      blink::kDevToolsWorkerSessionInterfacePrefix;
  // The rest of the name after the prefix is the worker's number in decimal, so a name that ends
  // in 12 goes to worker 12. A rest that is not a number binds nothing.
  if (std::string_view(name).substr(0, kWorkerPrefix.size()) == kWorkerPrefix) {
    int worker_id = 0;
    // An unknown worker's pipe closes here.
    if (base::StringToInt(std::string_view(name).substr(kWorkerPrefix.size()),
                          &worker_id)) {
      frame->GetWebFrame()->dedicated_workers()->BindDevToolsSession(
          worker_id, std::move(pipe));
    }
    return;
  }
  // A pipe no observer takes closes here, which the browser hears.
  frame->OnInterfaceRequestForFrame(name, &pipe);
}

void FrameDocumentRenderer::BindFrameAssociatedInterface(
    const std::string& name,
    int32_t routing_id,
    mojo::PendingAssociatedEndpoint endpoint) {
  // Any frame of the renderer, whoever made it; an endpoint for a frame
  // that is gone, or that no binder of the frame takes, is dropped here,
  // which the browser hears.
  if (RenderFrame* frame = RenderFrame::FromRoutingID(routing_id)) {
    frame->GetAssociatedInterfaceRegistry()->TryBindInterface(name, &endpoint);
  }
}

void FrameDocumentRenderer::UpdatePageMedia(int32_t routing_id,
                                            uint32_t width,
                                            uint32_t height,
                                            uint32_t flags,
                                            double zoom_level,
                                            double device_scale_factor) {
  if (RenderFrameImpl* frame = GetRenderFrame(routing_id)) {
    frame->GetWebFrame()->SetPageMedia(
        static_cast<int>(width), static_cast<int>(height),
        (flags & mojom::kPageMediaDark) != 0, zoom_level,
        (flags & mojom::kPageMediaMobile) != 0, device_scale_factor);
    // A new view size may move the iframes.
    ReportFrameBoxes(routing_id);
  }
}

void FrameDocumentRenderer::UpdatePageScreen(int32_t routing_id,
                                             const mojom::PageScreen& screen) {
  if (RenderFrameImpl* frame = GetRenderFrame(routing_id)) {
    frame->GetWebFrame()->SetPageScreen(screen);
  }
}

// Paints the page and answers in one of three forms: the whole bitmap when damage_key is 0, a
// patch against a frame the browser holds, or a frame in shared memory. A failed paint is still
// reported, with has_value false, so the request gets its answer.
void FrameDocumentRenderer::CopyPageSurface(int32_t routing_id,
                                            uint32_t request,
                                            int32_t x,
                                            int32_t y,
                                            int32_t width,
                                            int32_t height,
                                            uint32_t output_width,
                                            uint32_t output_height,
                                            uint32_t zoom_permille,
                                            uint32_t background,
                                            uint32_t damage_key,
                                            uint32_t held_frame,
                                            uint32_t flags) {
  RenderFrameImpl* frame = GetRenderFrame(routing_id);
  blink::WebLocalFrame* web_frame = frame ? frame->GetWebFrame() : nullptr;
  SkBitmap bitmap;
  // Sizes past what a view can have are refused before any allocation.
  constexpr uint32_t kMaxSide = 1 << 14;
  // The tests run from left to right, so a missing frame or a side above 16384 ends the attempt
  // before the paint, and the casts of the sizes to int stay in range. A zoom_permille of 1250
  // paints at 1.25.
  const bool painted =
      web_frame && output_width <= kMaxSide && output_height <= kMaxSide &&
      blink::PaintPageSurface(
          web_frame->document(), web_frame->inserted_sheets(),
          gfx::Size(web_frame->view_width(), web_frame->view_height()),
          zoom_permille / 1000.0, gfx::Rect(x, y, width, height),
          gfx::Size(static_cast<int>(output_width),
                    static_cast<int>(output_height)),
          static_cast<SkColor>(background),
          // Called only inside the paint, while the frame is there.
          base::BindRepeating(
              [](blink::WebLocalFrame* frame,
                 const std::string& url) -> const SkBitmap* {
                blink::PageSubresources* loads = frame->subresources();
                return loads ? loads->ImageFor(url) : nullptr;
              },
              base::Unretained(web_frame)),
          &bitmap, web_frame->page_screen().scale,
          // The loads start in a task of their own, after the paint.
          base::BindRepeating(
              [](blink::WebLocalFrame* frame,
                 const std::vector<std::string>& urls) {
                if (blink::PageSubresources* loads = frame->subresources()) {
                  loads->WantImages(urls);
                }
              },
              base::Unretained(web_frame)),
          web_frame->paint_layout());
  // Width and height open the item list in each form that is reported from this method; the values
  // added below follow them by position.
  std::vector<std::string> size = {std::to_string(bitmap.width()),
                                   std::to_string(bitmap.height())};
  gfx::Rect sent(0, 0, bitmap.width(), bitmap.height());
  if (painted && damage_key != 0 && (flags & mojom::kSurfaceShared)) {
    // The history is made on first use and compares this bitmap with the last one seen under the
    // key. CommitDocument erases it, so a new document does not start from the old one's pixels.
    const gfx::Rect damage =
        frame_histories_[routing_id].Damage(damage_key, bitmap);
    if (!damage.IsEmpty()) {
      // The bits of flags above the shift name the slot to write to. This path does its own
      // sending, so the method must return here rather than report twice.
      SendSharedFrame(routing_id, request, damage_key,
                      flags >> mojom::kSurfaceSlotShift, bitmap, damage);
      return;
    }
    // Unchanged: nothing crosses.
    for (int value : {0, 0, 0, 0}) {
      size.push_back(std::to_string(value));
    }
    sent = gfx::Rect();
  } else if (painted && damage_key != 0) {
    // held_frame names the frame the browser still has, which lets the history choose what the
    // pixels patch. The rectangle that is sent can differ from the damage, which is why both are
    // listed: with the two sizes that makes twelve items.
    const blink::PageFrameHistory::Step step =
        frame_histories_[routing_id].Next(damage_key, bitmap, held_frame);
    // The damage, the frame's number, the frame the pixels patch, and
    // the rectangle of the pixels that cross.
    for (int64_t value :
         {int64_t{step.damage.x()}, int64_t{step.damage.y()},
          int64_t{step.damage.width()}, int64_t{step.damage.height()},
          int64_t{step.id}, int64_t{step.base}, int64_t{step.sent.x()},
          int64_t{step.sent.y()}, int64_t{step.sent.width()},
          int64_t{step.sent.height()}}) {
      size.push_back(std::to_string(value));
    }
    sent = step.sent;
  }
  std::string pixels;
  if (painted && !sent.IsEmpty()) {
    pixels.reserve(size_t{4} * sent.width() * sent.height());
    // Copied row by row, because the rectangle can be narrower than the bitmap. The rows end up
    // packed with no gaps, so a rectangle of 100 by 20 gives 8000 bytes.
    for (int row = sent.y(); row < sent.bottom(); ++row) {
      pixels.append(
          reinterpret_cast<const char*>(bitmap.getAddr32(sent.x(), row)),
          size_t{4} * sent.width());
    }
  }
  // The reply carries document 0, and its value is the request's number, by which the browser
  // finds the call it belongs to.
  Report(routing_id, 0, mojom::FrameDocumentEvent::kPageSurface, request,
         painted, pixels, size);
}

// Compiles and runs a script in one world of the frame. The result is reported at once, or when
// its promise settles if the caller asked to wait.
void FrameDocumentRenderer::RunScript(int32_t routing_id,
                                      uint32_t request,
                                      int32_t world_id,
                                      uint32_t flags,
                                      const std::string& script) {
  v8::HandleScope handle_scope(isolate_);
  RenderFrameImpl* frame = GetRenderFrame(routing_id);
  v8::Local<v8::Context> context;
  if (frame) {
    blink::WebLocalFrame* web_frame = frame->GetWebFrame();
    // World 0 is the page's own; other ids name isolated worlds with a context of their own.
    context = world_id == 0 ? web_frame->MainWorldScriptContext()
                            : web_frame->GetScriptContextFromWorldId(world_id);
  }
  // Covers both a missing frame and a frame with no context for that world. The quotes inside the
  // text are needed because the text of a script result is JSON.
  if (context.IsEmpty()) {
    Report(routing_id, 0, mojom::FrameDocumentEvent::kScriptResult, request,
           false, "\"the frame has no document\"");
    return;
  }
  if (flags & mojom::kScriptRunUserGesture) {
    // Done before the script runs, so that calls which need a user's gesture work within it. The
    // frame cannot be null here, as the context came from it.
    frame->GetWebFrame()->NotifyUserActivation();
  }
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  v8::Local<v8::String> source;
  v8::Local<v8::Script> compiled;
  v8::Local<v8::Value> result;
  // Each step runs only if the one before it gave a value. A syntax error stops at the compile and
  // a thrown error at the run, and both are then read from the same catcher.
  if (!v8::String::NewFromUtf8(isolate_, script.data(),
                               v8::NewStringType::kNormal,
                               static_cast<int>(script.size()))
           .ToLocal(&source) ||
      !v8::Script::Compile(context, source).ToLocal(&compiled) ||
      !compiled->Run(context).ToLocal(&result)) {
    // When execution is being terminated no further script work can be done in the isolate, so no
    // result is converted or sent.
    if (try_catch.HasTerminated()) {
      return;
    }
    ReportScriptResult(routing_id, request, false, context,
                       try_catch.Exception());
    return;
  }
  // Without the wait flag a promise is reported as it is, like another value. With the flag, a
  // result that is not a promise is still reported right away.
  if (!(flags & mojom::kScriptRunWaitForPromise) || !result->IsPromise()) {
    ReportScriptResult(routing_id, request, true, context, result);
    return;
  }
  // The handlers are plain functions that capture nothing and run after this call has ended, so
  // the two ids have to travel as script values.
  v8::Local<v8::Value> ids[] = {
      v8::Integer::New(isolate_, routing_id),
      v8::Integer::NewFromUnsigned(isolate_, request)};
  v8::Local<v8::Array> data = v8::Array::New(isolate_, ids, 2);
  v8::Local<v8::Function> on_fulfilled;
  v8::Local<v8::Function> on_rejected;
  if (!v8::Function::New(
           context,
           [](const v8::FunctionCallbackInfo<v8::Value>& info) {
             SettleAwaitedScript(info, true);
           },
           data)
           .ToLocal(&on_fulfilled) ||
      !v8::Function::New(
           context,
           [](const v8::FunctionCallbackInfo<v8::Value>& info) {
             SettleAwaitedScript(info, false);
           },
           data)
           .ToLocal(&on_rejected) ||
      result.As<v8::Promise>()
          ->Then(context, on_fulfilled, on_rejected)
          .IsEmpty()) {
    // Reached when a handler could not be made or attached. Nothing will settle the request in
    // that case, so it is answered here as failed.
    ReportScriptResult(routing_id, request, false, context,
                       v8::Undefined(isolate_));
  }
}

// Calls a method of a global object, as in object.method(arguments), and reports its result in the
// same form as RunScript does. A promise that the method returns is not awaited.
void FrameDocumentRenderer::CallMethod(
    int32_t routing_id,
    uint32_t request,
    int32_t world_id,
    uint32_t text_arguments,
    const std::string& object,
    const std::string& method,
    const std::vector<std::string_view>& arguments) {
  v8::HandleScope handle_scope(isolate_);
  RenderFrameImpl* frame = GetRenderFrame(routing_id);
  v8::Local<v8::Context> context;
  if (frame) {
    blink::WebLocalFrame* web_frame = frame->GetWebFrame();
    context = world_id == 0 ? web_frame->MainWorldScriptContext()
                            : web_frame->GetScriptContextFromWorldId(world_id);
  }
  if (context.IsEmpty()) {
    Report(routing_id, 0, mojom::FrameDocumentEvent::kScriptResult, request,
           false, "\"the frame has no document\"");
    return;
  }
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate_);
  // The length is passed on explicitly, because a string_view need not end in a null.
  auto text = [this](std::string_view value) {
    return v8::String::NewFromUtf8(isolate_, value.data(),
                                   v8::NewStringType::kNormal,
                                   static_cast<int>(value.size()));
  };
  // Large protocol messages come this way: strings are made straight from
  // their bytes, never parsed as script or JSON.
  std::vector<v8::Local<v8::Value>> values;
  values.reserve(arguments.size());
  bool made = true;
  // Stops at the first argument that cannot be made and leaves its exception, such as a JSON
  // syntax error, in the catcher for the report at the end.
  for (size_t i = 0; made && i < arguments.size(); ++i) {
    v8::Local<v8::String> source;
    v8::Local<v8::Value> value;
    made = text(arguments[i]).ToLocal(&source);
    // Bit i marks argument i as plain text. With text_arguments 5 and three arguments, the first
    // and third are strings and the second is parsed as JSON. The test against 32 keeps the shift
    // within the mask, so later arguments are read as JSON.
    if (made && i < 32 && (text_arguments & (uint32_t{1} << i))) {
      value = source;
    } else if (made) {
      made = v8::JSON::Parse(context, source).ToLocal(&value);
    }
    if (made) {
      values.push_back(value);
    }
  }
  v8::Local<v8::String> object_name;
  v8::Local<v8::String> method_name;
  v8::Local<v8::Value> target;
  v8::Local<v8::Value> function;
  v8::Local<v8::Value> result;
  // Any step can fail: the lookups run page getters, which may throw, and the global or the method
  // may be missing. The branch below tells these cases apart.
  if (made && text(object).ToLocal(&object_name) &&
      text(method).ToLocal(&method_name) &&
      context->Global()->Get(context, object_name).ToLocal(&target) &&
      target->IsObject() &&
      target.As<v8::Object>()->Get(context, method_name).ToLocal(&function) &&
      function->IsFunction()) {
    // The object is passed as the receiver, so `this` inside the method is what it would be in a
    // normal method call.
    if (function.As<v8::Function>()
            ->Call(context, target, static_cast<int>(values.size()),
                   values.data())
            .ToLocal(&result)) {
      ReportScriptResult(routing_id, request, true, context, result);
      return;
    }
  } else if (!try_catch.HasCaught() && made) {
    // Nothing threw, yet no function was found, so an error is made with the wording script would
    // expect, for example "a.b is not a function". The catcher above takes it, and the report
    // below sends it like an error of the page.
    isolate_->ThrowException(v8::Exception::TypeError(
        text(object + "." + method + " is not a function").ToLocalChecked()));
  }
  if (try_catch.HasTerminated()) {
    return;
  }
  // A failure that left no exception is reported with undefined, so that the caller still gets an
  // answer.
  ReportScriptResult(routing_id, request, false, context,
                     try_catch.HasCaught()
                         ? try_catch.Exception()
                         : v8::Local<v8::Value>(v8::Undefined(isolate_)));
}

// Turns a value into JSON and sends it as the result of a request. The callers have the value's
// context entered, which reading an error's properties relies on.
void FrameDocumentRenderer::ReportScriptResult(int32_t routing_id,
                                               uint32_t request,
                                               bool success,
                                               v8::Local<v8::Context> context,
                                               v8::Local<v8::Value> value) {
  std::string json;
  std::unique_ptr<base::Value> converted =
      V8ValueConverter::Create()->FromV8Value(value, context);
  // A value that cannot be converted leaves the text empty, and the report goes out all the same.
  if (converted) {
    // The option writes a whole number held as a double without a fraction, so 5.0 goes out as 5.
    base::JSONWriter::WriteWithOptions(
        *converted, base::JSONWriter::OPTIONS_OMIT_DOUBLE_TYPE_PRESERVATION,
        &json);
  }
  std::vector<std::string> error_parts;
  // The parts go only with failures: a script that returns an error object succeeds and sends
  // none, and one that throws the number 42 sends just the text 42.
  if (!success && IsThrownError(context, value)) {
    error_parts = ReadErrorParts(context, value.As<v8::Object>());
  }
  Report(routing_id, 0, mojom::FrameDocumentEvent::kScriptResult, request,
         success, json, error_parts);
}

void FrameDocumentRenderer::CommitDocument(int32_t routing_id,
                                           uint32_t document,
                                           const std::string& url,
                                           const std::string& body) {
  // A frame the browser did not make first is a main frame with the
  // default preferences.
  if (!frames_.count(routing_id)) {
    CreateFrame(routing_id, 0, 0, {});
  }
  // The first frame of a new document is damaged whole.
  frame_histories_.erase(routing_id);
  // The entry exists by now, either from earlier or from the call above, so the lookup does not
  // insert an empty one.
  frames_[routing_id]->Commit(document, url, body);
}

void FrameDocumentRenderer::UpdateSubresourceLoaderFactories(
    int32_t routing_id,
    blink::PendingURLLoaderFactoryBundle factories) {
  RenderFrameImpl* frame = GetRenderFrame(routing_id);
  if (!frame) {
    // Only the latest factories are kept for a frame still to come, since a new set replaces the
    // old one. Interface requests, in contrast, queue up.
    waiting_factories_[routing_id] = std::move(factories);
    return;
  }
  frame->GetWebFrame()->SetSubresourceLoaderFactories(
      std::make_unique<blink::URLLoaderFactoryBundle>(std::move(factories)));
}

void FrameDocumentRenderer::DeliverWindowNotice(int32_t routing_id,
                                                mojom::WindowNotice notice,
                                                int32_t window,
                                                const std::string& origin,
                                                const std::string& data) {
  if (RenderFrameImpl* frame = GetRenderFrame(routing_id)) {
    frame->GetWebFrame()->OnWindowNotice(static_cast<uint32_t>(notice), window,
                                         origin, data);
  }
}

// The one request an opened window's initial empty document makes before
// the browser names its frame: window.open, in the frame's own name (the
// browser knows the frame by its routing id, with no document yet).
class FrameDocumentRenderer::InitialDocumentDelegate
    : public blink::PageDocumentDelegate {
 public:
  // Both pointers are plain. The delegate is stored next to its frame under the same routing id,
  // and it has to stay alive as long as the frame may still call it.
  InitialDocumentDelegate(FrameDocumentRenderer* owner, RenderFrameImpl* frame)
      : owner_(owner), frame_(frame) {}

  int32_t OpenWindowFromScript(const GURL& url,
                               const std::string& frame_name,
                               const std::string& features) override {
    const std::string name = frame_name == "_blank" ? "" : frame_name;
    int32_t local_routing_id = 0;
    // The opener has no document number yet, so kNoDocument goes in its place; the rest follows
    // the same path as for a frame the browser has created.
    const int32_t window =
        owner_->OpenWindow(frame_->GetRoutingID(), kNoDocument, url, name,
                           features, &local_routing_id);
    if (window != 0 && local_routing_id != 0) {
      // An opened window can thus open a further one before it has been adopted itself.
      owner_->MakeOpenedWindow(frame_, local_routing_id, window, name);
    }
    return window;
  }
  // The window navigates (its own script, or its opener's through it):
  // the browser takes it from its initial document under the same rule.
  void RequestPageNavigation(
      const blink::PageNavigationRequest& request) override {
    owner_->Report(frame_->GetRoutingID(), kNoDocument,
                   mojom::FrameDocumentEvent::kNavigate,
                   static_cast<uint32_t>(blink::NavigationPolicy::kCurrentTab),
                   true, request.url.spec(), NavigationItems(request));
  }

 private:
  FrameDocumentRenderer* const owner_;
  RenderFrameImpl* const frame_;
};

// Blocks until the browser answers. With no host, or when the call fails, it returns 0, which the
// callers take to mean that no window was opened.
int32_t FrameDocumentRenderer::OpenWindow(int32_t routing_id,
                                          uint32_t document,
                                          const GURL& url,
                                          const std::string& name,
                                          const std::string& features,
                                          int32_t* local_routing_id) {
  int32_t window = 0;
  *local_routing_id = 0;
  if (!host_ || !host_->OpenWindow(routing_id, document, url.spec(), name,
                                   features, &window, local_routing_id)) {
    return 0;
  }
  return window;
}

// Builds the window's frame with its initial empty document before the browser creates the frame
// here. It waits in opened_windows_ until CreateFrame adopts it.
void FrameDocumentRenderer::MakeOpenedWindow(RenderFrameImpl* opener,
                                             int32_t routing_id,
                                             int32_t window,
                                             const std::string& name) {
  // The browser may answer with a window that is already here, adopted or still waiting. That
  // frame must be left alone, since a new one would throw away its document.
  if (frames_.count(routing_id) || opened_windows_.count(routing_id)) {
    return;
  }
  std::unique_ptr<RenderFrameImpl> frame =
      RenderFrameImpl::CreateProvisional(nullptr, routing_id);
  auto delegate = std::make_unique<InitialDocumentDelegate>(this, frame.get());
  // Set before the document is loaded, so that requests the document makes have a receiver from
  // the start.
  frame->GetWebFrame()->set_initial_document_delegate(delegate.get());
  opened_window_delegates_[routing_id] = std::move(delegate);
  frame->GetWebFrame()->LoadOpenedWindowDocument(opener->GetWebFrame(), window,
                                                 name);
  // Moving the owner does not move the frame itself, so the pointer the delegate holds remains
  // valid.
  opened_windows_[routing_id] = std::move(frame);
}

// Hands over the waiting frame, or null when there is none under the id, so it can be called for
// any routing id.
std::unique_ptr<RenderFrameImpl> FrameDocumentRenderer::TakeOpenedWindow(
    int32_t routing_id) {
  auto found = opened_windows_.find(routing_id);
  if (found == opened_windows_.end()) {
    return nullptr;
  }
  std::unique_ptr<RenderFrameImpl> frame = std::move(found->second);
  opened_windows_.erase(found);
  // The frame must forget the delegate before the delegate is destroyed on the next line. After an
  // adoption, the new observer takes over.
  frame->GetWebFrame()->set_initial_document_delegate(nullptr);
  opened_window_delegates_.erase(routing_id);
  return frame;
}

void FrameDocumentRenderer::DropOpenedWindow(int32_t window) {
  // The table is keyed by routing id but the caller knows the window's id, so it is searched. A
  // window that was already adopted has left this table and is not affected.
  for (auto it = opened_windows_.begin(); it != opened_windows_.end(); ++it) {
    if (it->second->GetWebFrame()->page_windows()->self_id() == window) {
      const int32_t routing_id = it->first;
      // The frame leaves the table before it is destroyed, so a call back during teardown does not
      // find it. The delegate goes after it, because the frame still points to it until then.
      std::unique_ptr<RenderFrameImpl> gone = std::move(it->second);
      opened_windows_.erase(it);
      gone.reset();
      opened_window_delegates_.erase(routing_id);
      return;
    }
  }
}

std::string FrameDocumentRenderer::GetDocumentCookie(int32_t routing_id,
                                                     uint32_t document) {
  std::string cookie;
  // Waits for the browser's answer, as script reads document.cookie as a plain value. A failure
  // reads as no cookies.
  if (!host_ || !host_->GetDocumentCookie(routing_id, document, &cookie)) {
    return std::string();
  }
  return cookie;
}

void FrameDocumentRenderer::SetDocumentCookie(int32_t routing_id,
                                              uint32_t document,
                                              const std::string& line) {
  if (host_) {
    host_->SetDocumentCookie(routing_id, document, line);
  }
}

void FrameDocumentRenderer::UpdateDocumentHistory(int32_t routing_id,
                                                  uint32_t step,
                                                  int32_t index,
                                                  int32_t length,
                                                  const std::string& url,
                                                  const std::string& state) {
  auto frame = frames_.find(routing_id);
  // The step arrives as a bare number, so it is checked against the count before the cast to the
  // enum.
  if (frame == frames_.end() || step >= mojom::kDocumentHistoryStepCount) {
    return;
  }
  frame->second->UpdateHistory(static_cast<mojom::DocumentHistoryStep>(step),
                               index, length, url, state);
}

void FrameDocumentRenderer::UpdatePageState(
    int32_t routing_id,
    uint32_t flags,
    const std::string& user_agent,
    const std::vector<std::string>& languages,
    uint32_t refresh_millihertz) {
  RenderFrameImpl* frame = GetRenderFrame(routing_id);
  if (!frame) {
    return;
  }
  // The state is built anew from the flags, not merged with the last one. Flags of 0 mean a page
  // that is visible, online, without focus and with animated images.
  blink::PageState state;
  state.hidden = (flags & mojom::kPageStateHidden) != 0;
  // The flag has the opposite sense of the field: it is set when the page is offline.
  state.online = (flags & mojom::kPageStateOffline) == 0;
  state.focused = (flags & mojom::kPageStateFocused) != 0;
  state.focus_within = (flags & mojom::kPageStateFocusWithin) != 0;
  state.focus_known = true;
  // If both animation bits are set, the one for no animation wins, as it is tested first.
  state.image_animation = (flags & mojom::kPageStateNoAnimation) != 0
                              ? blink::ImageAnimationPolicy::kNoAnimation
                          : (flags & mojom::kPageStateAnimateOnce) != 0
                              ? blink::ImageAnimationPolicy::kAnimateOnce
                              : blink::ImageAnimationPolicy::kAnimate;
  // The focus left this tree for the browser: the next change here is
  // news to it, whatever was reported last.
  if (!state.focus_within) {
    focused_frames_.erase(routing_id);
  }
  state.user_agent = user_agent;
  state.languages = languages;
  // The rate arrives in thousandths of a hertz, so 59940 becomes 59.94.
  state.refresh_rate = refresh_millihertz / 1000.0;
  frame->GetWebFrame()->SetPageState(state);
}

void FrameDocumentRenderer::DeleteFrame(int32_t routing_id) {
  // An opened window whose first document went to another renderer goes
  // from here with its initial empty document.
  TakeOpenedWindow(routing_id).reset();
  DeleteFrameAndChildren(routing_id);
}

// Deletes a subtree from its leaves upward, so that a child is gone before the parent it refers
// to.
void FrameDocumentRenderer::DeleteFrameAndChildren(int32_t routing_id) {
  // The children are collected first because the recursive calls erase entries of parents_, which
  // must not happen while it is being iterated.
  std::vector<int32_t> children;
  for (const auto& [child, parent] : parents_) {
    if (parent == routing_id) {
      children.push_back(child);
    }
  }
  for (int32_t child : children) {
    DeleteFrameAndChildren(child);
  }
  // These tables are cleared before the frame is looked up, because an id can have parked requests
  // or factories without a frame ever having been created for it.
  parents_.erase(routing_id);
  frame_histories_.erase(routing_id);
  shared_regions_.erase(routing_id);
  focused_frames_.erase(routing_id);
  selected_frames_.erase(routing_id);
  waiting_interfaces_.erase(routing_id);
  waiting_factories_.erase(routing_id);
  auto found = frames_.find(routing_id);
  if (found == frames_.end()) {
    return;
  }
  // They refer to this frame as their parent, so they have to go while it still exists.
  DropProvisionalChildren(found->second->render_frame());
  // Out of the table first: the frame's teardown may reach back here.
  std::unique_ptr<Frame> frame = std::move(found->second);
  frames_.erase(found);
  preferred_sizes_.erase(routing_id);
  frame_boxes_.erase(routing_id);
  frame.reset();
}

// Makes the initial empty document of a new or changed iframe straight away, so that the parent's
// script can reach it. The frame waits as provisional until the browser creates it.
void FrameDocumentRenderer::DescribeChildFrameNow(
    RenderFrameImpl* parent,
    int index,
    const blink::ChildFrame& frame) {
  // Clears what this description replaces: the provisional frame at the same index, and one whose
  // iframe was already taken out of the parent.
  TakeProvisionalChild(parent, index).reset();
  TakeProvisionalChild(parent, blink::WebLocalFrame::kRemovedFromParent)
      .reset();
  // Only an iframe that stays on about:blank with no srcdoc gets a document now; others wait for
  // the browser to commit theirs.
  if (frame.srcdoc || frame.url.spec() != "about:blank") {
    return;
  }
  std::unique_ptr<RenderFrameImpl> child =
      RenderFrameImpl::CreateProvisional(parent);
  child->set_index_in_parent(index);
  // Starts from the parent's restrictions, and the iframe's own attribute can add to them but not
  // lift any.
  blink::WebSandboxFlags flags = parent->GetWebFrame()->sandbox_flags();
  if (frame.sandbox) {
    flags = flags | blink::ParseWebSandboxPolicy(*frame.sandbox);
  }
  child->GetWebFrame()->set_sandbox_flags(flags);
  // The document takes over the parent's origin, which lets the two script each other. An opaque
  // origin, or a sandbox that covers the origin, makes it "null". The flags are set first, so the
  // document starts out under them.
  child->GetWebFrame()->LoadInitialEmptyDocument(
      frame.opaque_origin ||
              blink::IsSandboxed(flags, blink::WebSandboxFlags::kOrigin)
          ? "null"
          : parent->GetWebFrame()->SecurityOriginText());
  provisional_frames_.push_back(std::move(child));
}

std::unique_ptr<RenderFrameImpl> FrameDocumentRenderer::TakeProvisionalChild(
    RenderFrameImpl* parent,
    int index) {
  for (auto it = provisional_frames_.begin(); it != provisional_frames_.end();
       ++it) {
    blink::WebLocalFrame* web_frame = (*it)->GetWebFrame();
    // The index alone is not enough, since iframes of different parents share the same numbers.
    if (web_frame->Parent() == parent->GetWebFrame() &&
        web_frame->index_in_parent() == index) {
      std::unique_ptr<RenderFrameImpl> child = std::move(*it);
      provisional_frames_.erase(it);
      return child;
    }
  }
  return nullptr;
}

void FrameDocumentRenderer::DropProvisionalChildren(RenderFrameImpl* parent) {
  // The frames are collected here and destroyed when the method returns, after the loop. Their
  // teardown therefore cannot disturb the iteration.
  std::vector<std::unique_ptr<RenderFrameImpl>> gone;
  for (auto it = provisional_frames_.begin();
       it != provisional_frames_.end();) {
    if ((*it)->GetWebFrame()->Parent() == parent->GetWebFrame()) {
      gone.push_back(std::move(*it));
      it = provisional_frames_.erase(it);
    } else {
      ++it;
    }
  }
}

blink::PageDocument* FrameDocumentRenderer::GetDocument(
    int32_t routing_id) const {
  auto it = frames_.find(routing_id);
  return it == frames_.end() ? nullptr : it->second->document();
}

RenderFrameImpl* FrameDocumentRenderer::GetRenderFrame(
    int32_t routing_id) const {
  auto it = frames_.find(routing_id);
  return it == frames_.end() ? nullptr : it->second->render_frame();
}

uint32_t FrameDocumentRenderer::GetDocumentNumber(int32_t routing_id) const {
  auto it = frames_.find(routing_id);
  // 0 stands for a frame that is not here; a frame that has had no commit gives the same number.
  return it == frames_.end() ? 0 : it->second->number();
}

void FrameDocumentRenderer::PostWindowMessage(
    int32_t routing_id,
    uint32_t document,
    int32_t target,
    const std::string& target_origin,
    const std::string& data,
    std::vector<blink::MessagePortChannel> ports) {
  std::vector<mojo::ScopedMessagePipeHandle> pipes;
  for (blink::MessagePortChannel& port : ports) {
    // The handles are taken out of the ports even when there is no host. The pipes then close as
    // the list goes out of scope, so the sender has given up its ports in either case.
    pipes.push_back(port.ReleaseHandle());
  }
  if (host_) {
    host_->PostWindowMessage(routing_id, document, target, target_origin, data,
                             std::move(pipes));
  }
}

void FrameDocumentRenderer::DeliverWindowMessage(
    int32_t routing_id,
    int32_t window,
    const std::string& origin,
    const std::string& data,
    std::vector<mojo::ScopedMessagePipeHandle> ports) {
  std::vector<blink::MessagePortChannel> channels;
  for (mojo::ScopedMessagePipeHandle& port : ports) {
    // The handles are wrapped before the frame is looked up, so if the frame is gone they are
    // closed together with the list.
    channels.emplace_back(std::move(port));
  }
  if (RenderFrameImpl* frame = GetRenderFrame(routing_id)) {
    frame->GetWebFrame()->OnWindowMessage(window, origin, data,
                                          std::move(channels));
  }
}

void FrameDocumentRenderer::Report(int32_t routing_id,
                                   uint32_t document,
                                   mojom::FrameDocumentEvent event,
                                   uint32_t value,
                                   bool has_value,
                                   const std::string& text,
                                   const std::vector<std::string>& items) {
  if (host_) {
    // The host takes the value before the document's number, the reverse of this method's own
    // order. Both are unsigned integers, so the compiler would not notice if they were swapped.
    host_->DidReport(routing_id, event, value, document, has_value, text,
                     items);
  }
}

}  // namespace content
