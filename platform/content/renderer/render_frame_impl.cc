/*
 * Ties each web frame to the renderer client and to a list of observers, and passes the web
 * frame's events on to both. Frames enter a global map when constructed and leave it in the
 * destructor, which is how the static lookups find them. Interface requests from the browser go to
 * the newest main frame or wait in a queue until `Created` sees one. Requests to the browser go
 * out through the child thread's channel under the frame's routing id. The global state has no
 * lock, so everything here must stay on the main thread.
 */
#include "platform/content/renderer/render_frame_impl.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/blink/renderer/main_thread_isolate.h"
#include "platform/content/public/child/child_thread.h"
#include "platform/content/public/common/content_client.h"
#include "platform/content/public/renderer/content_renderer_client.h"
#include "platform/content/public/renderer/render_frame_observer.h"

namespace content {
namespace {

std::map<blink::WebLocalFrame*, RenderFrameImpl*>& Frames() {
  static std::map<blink::WebLocalFrame*, RenderFrameImpl*> frames;
  return frames;
}

// Owns its pipe, so an entry can be moved but not copied, and the pipe lives as long as the entry
// unless an observer takes it.
struct WaitingRequest {
  std::string name;
  mojo::ScopedMessagePipeHandle pipe;
};

std::vector<WaitingRequest>& WaitingRequests() {
  static std::vector<WaitingRequest> requests;
  return requests;
}

// Not owned. Set in `Created` and cleared by the destructor of the frame it points to; while it is
// null, new requests queue.
RenderFrameImpl* g_newest_main_frame = nullptr;

// Null when no content client is set or it has no renderer part, so callers test the result and
// skip the hook.
ContentRendererClient* RendererClient() {
  ContentClient* client = GetContentClient();
  return client ? client->renderer() : nullptr;
}

}  // namespace

// static
RenderFrame* RenderFrame::FromWebFrame(blink::WebLocalFrame* web_frame) {
  auto found = Frames().find(web_frame);
  return found == Frames().end() ? nullptr : found->second;
}

// static
RenderFrame* RenderFrame::FromRoutingID(int routing_id) {
  // Ids are not checked for uniqueness. Provisional frames may share id 0, and a lookup of 0 then
  // returns whichever comes first in the map's pointer order.
  for (const auto& [web_frame, frame] : Frames()) {
    if (frame->GetRoutingID() == routing_id) {
      return frame;
    }
  }
  return nullptr;
}

// static
std::vector<RenderFrame*> RenderFrame::All() {
  // A snapshot in pointer order, not creation order. It includes provisional frames, since the
  // constructor registers them too.
  std::vector<RenderFrame*> frames;
  for (const auto& [web_frame, frame] : Frames()) {
    frames.push_back(frame);
  }
  return frames;
}

bool GetEmbedderField(const WebPreferences& prefs, const std::string& name) {
  for (const auto& [field, value] : prefs.embedder_fields) {
    if (field == name) {
      return value;
    }
  }
  // An absent field reads the same as one stored as false.
  return false;
}

// static
std::unique_ptr<RenderFrameImpl> RenderFrameImpl::Create(
    RenderFrameImpl* parent,
    int routing_id,
    WebPreferences prefs) {
  // The constructor is private, so `std::make_unique` could not reach it.
  return Created(std::unique_ptr<RenderFrameImpl>(new RenderFrameImpl(
      parent, ParentKind::kLocalOrNone, routing_id, std::move(prefs))));
}

// static
std::unique_ptr<RenderFrameImpl> RenderFrameImpl::CreateWithRemoteParent(
    int routing_id,
    WebPreferences prefs) {
  return Created(std::unique_ptr<RenderFrameImpl>(new RenderFrameImpl(
      nullptr, ParentKind::kRemote, routing_id, std::move(prefs))));
}

// static
std::unique_ptr<RenderFrameImpl> RenderFrameImpl::CreateProvisional(
    RenderFrameImpl* parent,
    int routing_id) {
  // Skips `Created`, so the client is not told, the frame does not become the newest main frame
  // and waiting requests stay queued. Preferences are defaults until `Adopt` replaces them.
  std::unique_ptr<RenderFrameImpl> frame(new RenderFrameImpl(
      parent, ParentKind::kLocalOrNone, routing_id, WebPreferences()));
  frame->provisional_ = true;
  return frame;
}

void RenderFrameImpl::Adopt(int routing_id, WebPreferences prefs) {
  // Frames from the other factories, or already adopted ones, are left alone, so the client hears
  // of a frame only once.
  if (!provisional_) {
    return;
  }
  // State is updated before the client is told, so a client that asks for browser interfaces
  // inside `RenderFrameCreated` gets the channel and the new routing id.
  provisional_ = false;
  routing_id_ = routing_id;
  prefs_ = std::move(prefs);
  if (ContentRendererClient* client = RendererClient()) {
    client->RenderFrameCreated(this);
  }
  // The observers hear of the context a script here already made.
  if (web_frame_->HasWorld(blink::kMainWorldId)) {
    // The local handle below needs a scope on the stack, as this can be called from outside any
    // script.
    v8::HandleScope handle_scope(web_frame_->isolate());
    v8::Local<v8::Context> context = web_frame_->MainWorldScriptContext();
    if (!context.IsEmpty()) {
      DidCreateScriptContext(context, blink::kMainWorldId);
    }
  }
}

// static
std::unique_ptr<RenderFrameImpl> RenderFrameImpl::Created(
    std::unique_ptr<RenderFrameImpl> frame) {
  // The client goes first so that observers it attaches here are already listening when the
  // waiting requests are handed out below.
  if (ContentRendererClient* client = RendererClient()) {
    client->RenderFrameCreated(frame.get());
  }
  if (frame->IsMainFrame()) {
    g_newest_main_frame = frame.get();
    // The queue is emptied before any observer runs, so the loop never walks a list that a
    // callback could change. A pipe that no observer takes is closed when `waiting` goes out of
    // scope.
    std::vector<WaitingRequest> waiting = std::move(WaitingRequests());
    WaitingRequests().clear();
    for (WaitingRequest& request : waiting) {
      frame->OnInterfaceRequestForFrame(request.name, &request.pipe);
    }
  }
  return frame;
}

// static
void RenderFrameImpl::RouteInterfaceToMainFrame(const std::string& name) {
  ChildThread* thread = ChildThread::Get();
  if (!thread) {
    return;
  }
  // The callback may run many times and looks up the newest main frame on each run, so it holds no
  // frame that could die before the next request.
  thread->channel()->AddInterface(
      name, base::BindRepeating(
                [](std::string name, mojo::ScopedMessagePipeHandle pipe) {
                  if (g_newest_main_frame) {
                    g_newest_main_frame->OnInterfaceRequestForFrame(name,
                                                                    &pipe);
                    return;
                  }
                  WaitingRequests().push_back({name, std::move(pipe)});
                },
                name));
}

RenderFrameImpl::RenderFrameImpl(RenderFrameImpl* parent,
                                 ParentKind parent_kind,
                                 int routing_id,
                                 WebPreferences prefs)
    : routing_id_(routing_id), prefs_(std::move(prefs)) {
  v8::Isolate* isolate = blink::MainThreadIsolate();
  CHECK(isolate) << "a render frame before the renderer's isolate";
  // The kind is passed separately because a null `parent` alone cannot tell a main frame from a
  // sub-frame whose parent is remote.
  web_frame_ =
      parent_kind == ParentKind::kRemote
          ? blink::WebLocalFrame::CreateWithRemoteParent(isolate, this)
          : blink::WebLocalFrame::Create(
                isolate, this, parent ? parent->web_frame_.get() : nullptr);
  Frames()[web_frame_.get()] = this;
}

RenderFrameImpl::~RenderFrameImpl() {
  // Cleared before teardown starts, so a request arriving meanwhile is queued instead of reaching
  // a half-destroyed frame.
  if (g_newest_main_frame == this) {
    g_newest_main_frame = nullptr;
  }
  // Contexts are released while the observers still listen and the web
  // frame still answers them.
  web_frame_->Detach();
  web_frame_.reset();
  // Matches by value because `web_frame_` is already null and can't serve as the key. The entry
  // stays until now so `FromWebFrame` still works while contexts are released.
  for (auto it = Frames().begin(); it != Frames().end();) {
    it = it->second == this ? Frames().erase(it) : std::next(it);
  }
  // The member list is empty from here on, so an observer that removes itself during these calls
  // does not disturb the loop.
  std::vector<RenderFrameObserver*> observers = std::move(observers_);
  for (RenderFrameObserver* observer : observers) {
    observer->RenderFrameGone();
    observer->OnDestruct();
  }
}

bool RenderFrameImpl::LoadDocument(const GURL& url,
                                   std::string_view html,
                                   std::string* error) {
  ForEachObserver(
      [](RenderFrameObserver* o) { o->DidCommitProvisionalLoad(); });
  return web_frame_->LoadDocument(url, html, error);
}

mojo::AssociatedInterfaceChannel*
RenderFrameImpl::GetRemoteAssociatedInterfaces() {
  // A frame the browser has not named asks it for nothing.
  if (provisional_ && routing_id_ == 0) {
    return nullptr;
  }
  ChildThread* thread = ChildThread::Get();
  return thread ? thread->channel() : nullptr;
}

bool RenderFrameImpl::GetBrowserInterface(const std::string& name,
                                          mojo::ScopedMessagePipeHandle pipe) {
  // On failure `pipe` is destroyed with the call, which closes it.
  mojo::AssociatedInterfaceChannel* channel = GetRemoteAssociatedInterfaces();
  if (!channel) {
    return false;
  }
  // Asked in the frame's name: the browser binds it for this frame.
  channel->GetInterfaceByName(
      mojo::AssociatedInterfaceChannel::FrameRequestName(name, routing_id_),
      std::move(pipe));
  return true;
}

bool RenderFrameImpl::OnInterfaceRequestForFrame(
    const std::string& name,
    mojo::ScopedMessagePipeHandle* handle) {
  // Walks a copy but checks the live list before each call. With observers A, B and C, if A
  // removes B and declines, B is skipped and C is still asked. The first to return true ends the
  // search.
  std::vector<RenderFrameObserver*> observers = observers_;
  for (RenderFrameObserver* observer : observers) {
    if (std::find(observers_.begin(), observers_.end(), observer) !=
            observers_.end() &&
        observer->OnInterfaceRequestForFrame(name, handle)) {
      return true;
    }
  }
  return false;
}

template <typename F>
void RenderFrameImpl::ForEachObserver(F f) {
  std::vector<RenderFrameObserver*> observers = observers_;
  for (RenderFrameObserver* observer : observers) {
    if (std::find(observers_.begin(), observers_.end(), observer) !=
        observers_.end()) {
      f(observer);
    }
  }
}

void RenderFrameImpl::DidCreateScriptContext(v8::Local<v8::Context> context,
                                             int world_id) {
  ForEachObserver([&](RenderFrameObserver* o) {
    o->DidCreateScriptContext(context, world_id);
  });
}

void RenderFrameImpl::WillReleaseScriptContext(v8::Local<v8::Context> context,
                                               int world_id) {
  ForEachObserver([&](RenderFrameObserver* o) {
    o->WillReleaseScriptContext(context, world_id);
  });
}

void RenderFrameImpl::DidClearWindowObject() {
  ForEachObserver([](RenderFrameObserver* o) { o->DidClearWindowObject(); });
}

void RenderFrameImpl::RunScriptsAtDocumentStart() {
  if (ContentRendererClient* client = RendererClient()) {
    client->RunScriptsAtDocumentStart(this);
  }
}

void RenderFrameImpl::RunScriptsAtDocumentEnd() {
  // Observers hear of the event before the client runs its scripts for the same stage; the idle
  // stage keeps this order too.
  ForEachObserver([](RenderFrameObserver* o) { o->DidFinishDocumentLoad(); });
  if (ContentRendererClient* client = RendererClient()) {
    client->RunScriptsAtDocumentEnd(this);
  }
}

void RenderFrameImpl::RunScriptsAtDocumentIdle() {
  ForEachObserver([](RenderFrameObserver* o) { o->DidFinishLoad(); });
  if (ContentRendererClient* client = RendererClient()) {
    client->RunScriptsAtDocumentIdle(this);
  }
}

void RenderFrameImpl::DidAddConsoleMessage(blink::ConsoleMessageLevel level,
                                           const std::string& message) {
  if (console_callback_) {
    console_callback_.Run(level, message);
  }
}

void RenderFrameImpl::AddObserver(RenderFrameObserver* observer) {
  // Not owned and not checked for duplicates: an observer added twice is told twice, and one
  // `RemoveObserver` call drops both entries.
  observers_.push_back(observer);
}

void RenderFrameImpl::RemoveObserver(RenderFrameObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer),
                   observers_.end());
}

bool RenderFrameImpl::BindNotificationService(
    mojo::AssociatedRemote<blink::mojom::NotificationService>* remote) {
  // Null for an unnamed provisional frame or without a child thread; `remote` is then left
  // untouched. The other two binders below behave the same way.
  mojo::AssociatedInterfaceChannel* channel = GetRemoteAssociatedInterfaces();
  if (!channel) {
    return false;
  }
  // Asked in the frame's name: the browser binds it to this frame.
  channel->GetFrameAssociatedInterface(routing_id_, remote);
  return true;
}

bool RenderFrameImpl::BindDomStorage(
    mojo::AssociatedRemote<blink::mojom::DomStorage>* remote) {
  mojo::AssociatedInterfaceChannel* channel = GetRemoteAssociatedInterfaces();
  if (!channel) {
    return false;
  }
  // Asked in the frame's name: the browser gives it the frame's origin.
  channel->GetFrameAssociatedInterface(routing_id_, remote);
  return true;
}

bool RenderFrameImpl::BindIndexedDB(
    mojo::AssociatedRemote<blink::mojom::IndexedDB>* remote) {
  mojo::AssociatedInterfaceChannel* channel = GetRemoteAssociatedInterfaces();
  if (!channel) {
    return false;
  }
  // Asked in the frame's name: the browser gives it the frame's origin.
  channel->GetFrameAssociatedInterface(routing_id_, remote);
  return true;
}

}  // namespace content
