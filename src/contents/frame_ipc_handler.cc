/*
 * Delivers a frame's messages to the main script as events on a session object. The interface
 * methods differ in the event name, the internal flag and whether they pass an answer callback or
 * a transferable; Handle does the rest. It finds the session, has MakeIpcEvent build the event,
 * gets the session's script object and emits through EmitIpcOnSession. The handler holds its frame
 * as a process id and a routing id, not as a pointer, and lives until its pipe disconnects.
 */
#include "src/contents/frame_ipc_handler.h"

#include <v8-container.h>
#include <v8-primitive.h>

#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/gin/converter.h"
#include "src/bridge/event_object.h"
#include "src/bridge/invoke_js_method.h"
#include "src/bridge/ipc_answer_handle.h"
#include "src/bridge/ipc_value_envelope.h"
#include "src/bridge/isolate_host.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/main_message_port.h"
#include "src/contents/frame_ipc_names.h"
#include "src/contents/ipc_session_emit.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/session/session_wrapper.h"

namespace vireo {

namespace names = frame_ipc_names;

// static
void FrameIpcHandler::Create(
    content::RenderFrameHost* frame,
    mojo::PendingAssociatedReceiver<mojom::RendererToMainIpc> receiver) {
  // The pointer is dropped on purpose: the disconnect handler set in the constructor deletes the
  // object, so it has to be on the heap.
  new FrameIpcHandler(frame, std::move(receiver));
}

// Takes both ids while `frame` is known to be alive. Later lookups by id give null once the frame
// is gone, where a kept pointer would dangle.
FrameIpcHandler::FrameIpcHandler(
    content::RenderFrameHost* frame,
    mojo::PendingAssociatedReceiver<mojom::RendererToMainIpc> receiver)
    : content::WebContentsObserver(
          content::WebContents::FromRenderFrameHost(frame)),
      process_id_(frame->GetProcess()->GetID()),
      routing_id_(frame->GetRoutingID()) {
  receiver_.Bind(std::move(receiver));
  receiver_.set_disconnect_handler(base::BindOnce(
      [](base::WeakPtr<FrameIpcHandler> self) {
        // The weak pointer is null if the object is already gone, which rules out a second delete.
        // Nothing may use the object after this.
        if (self) {
          delete self.get();
        }
      },
      weak_factory_.GetWeakPtr()));
}

FrameIpcHandler::~FrameIpcHandler() = default;

// Walks from the ids to the frame, its process and that process's browser context, giving null as
// soon as the frame or the context is missing. Handle passes that null on to MakeIpcEvent, which
// turns it into the error answer.
SessionWrapper* FrameIpcHandler::FindSession(v8::Isolate* isolate) const {
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(process_id_, routing_id_);
  if (!frame) {
    return nullptr;
  }
  content::BrowserContext* browser_context =
      frame->GetProcess()->GetBrowserContext();
  if (!browser_context) {
    return nullptr;
  }
  if (SessionWrapper* session =
          SessionWrapper::FromBrowserContext(browser_context)) {
    return session;
  }
  // A page's messages reach the main script through its session, made
  // here when no script asked for it yet. Every browser context of the
  // runtime is its own.
  return SessionWrapper::GetOrCreate(
             isolate, static_cast<AppBrowserContext*>(browser_context))
      .second;
}

// Looks up session, contents and sender before `callback` is moved into the event's answer handle,
// so a failed lookup can still answer through it. Keep new checks of that kind above the handle's
// creation.
v8::Local<v8::Object> FrameIpcHandler::MakeIpcEvent(v8::Isolate* isolate,
                                                    SessionWrapper* session,
                                                    bool internal,
                                                    AnswerCallback callback) {
  v8::EscapableHandleScope scope(isolate);
  // Uses up `callback` to send the error; for a message that expects no answer it sends nothing.
  // The empty object it returns makes Handle stop before emitting.
  auto answer_error = [&](const char* message) {
    if (callback) {
      auto [object, handle] =
          IpcAnswerHandle::Create(isolate, std::move(callback));
      if (handle) {
        handle->SendError(message);
      }
    }
    return v8::Local<v8::Object>();
  };
  if (!session) {
    return answer_error(names::kNoSessionError);
  }
  WebContentsWrapper* contents = WebContentsWrapper::FindFor(web_contents());
  if (!contents) {
    return answer_error(names::kNoContentsError);
  }
  v8::Local<v8::Object> sender =
      contents->EnsureWrapper(isolate, &WebContentsWrapper::kWrapperInfo);
  if (sender.IsEmpty()) {
    return answer_error(names::kNoContentsObjectError);
  }
  content::RenderFrameHost* frame =
      content::RenderFrameHost::FromID(process_id_, routing_id_);
  auto [event, native_event] = NewEventObject(isolate);
  if (event.IsEmpty()) {
    return {};
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Set gives a Maybe that is empty when it throws; FromMaybe reads that as false and the building
  // of the event goes on.
  auto set = [&](const char* key, v8::Local<v8::Value> value) {
    event->Set(context, gin::StringToV8(isolate, key), value).FromMaybe(false);
  };
  set(names::kTypeKey, gin::StringToV8(isolate, names::kFrameSenderType));
  set(names::kSenderKey, sender);
  if (internal) {
    // Hidden: scripts see it neither as a key nor with `in`.
    event
        ->SetPrivate(
            context,
            v8::Private::ForApi(isolate,
                                gin::StringToV8(isolate, names::kInternalKey)),
            v8::True(isolate))
        .FromMaybe(false);
  }
  // The handle takes the callback over, so a listener answers through the event's answer key.
  // Without a callback the key is absent, which tells a one-way message from one that expects an
  // answer.
  if (callback) {
    auto [handle_object, handle] =
        IpcAnswerHandle::Create(isolate, std::move(callback));
    if (handle) {
      set(names::kAnswerKey, handle_object);
    }
  }
  if (frame) {
    // The frame's script object comes with the main-side frame objects.
    set(names::kSenderFrameKey, v8::Null(isolate));
    set(names::kFrameIdKey, v8::Integer::New(isolate, routing_id_));
    set(names::kProcessIdKey, v8::Integer::New(isolate, process_id_));
    set(names::kFrameTreeNodeIdKey, v8::Integer::NewFromUnsigned(isolate, 0));
  }
  // Locals made in this function's scope end with it; Escape carries the event out into the scope
  // opened by Handle.
  return scope.Escape(event);
}

void FrameIpcHandler::Handle(const char* event_name,
                             bool internal,
                             const std::string& channel,
                             blink::CloneableMessage& payload,
                             AnswerCallback callback,
                             blink::TransferableMessage* transferable) {
  v8::Isolate* isolate = GetMainIsolate();
  // Opened before FindSession, which may have to make a session and needs a scope for it.
  v8::HandleScope handle_scope(isolate);
  SessionWrapper* session = FindSession(isolate);
  v8::Local<v8::Object> event =
      MakeIpcEvent(isolate, session, internal, std::move(callback));
  // Covers a null session too, since MakeIpcEvent returns empty for one; `session` therefore needs
  // no check of its own below.
  if (event.IsEmpty()) {
    return;
  }
  v8::Local<v8::Object> session_object =
      session->EnsureWrapper(isolate, &SessionWrapper::kWrapperInfo);
  if (session_object.IsEmpty()) {
    return;
  }
  EmitIpcOnSession(isolate, session_object, event_name, event, channel, payload,
                   transferable);
}

// The empty callback leaves the event without an answer key, and a failed lookup ends without
// telling the renderer.
void FrameIpcHandler::SendMessage(bool internal,
                                  const std::string& channel,
                                  blink::CloneableMessage payload) {
  Handle(names::kMessageEvent, internal, channel, payload, {}, nullptr);
}

// The callback goes through Handle into the event's answer handle; this method never runs it
// itself.
void FrameIpcHandler::SendMessageWithReply(bool internal,
                                           const std::string& channel,
                                           blink::CloneableMessage payload,
                                           AnswerCallback callback) {
  Handle(names::kInvokeEvent, internal, channel, payload, std::move(callback),
         nullptr);
}

void FrameIpcHandler::PostTransferable(const std::string& channel,
                                       blink::TransferableMessage payload) {
  // One object goes in twice: by reference as the cloneable payload, and by pointer so the
  // emitting code can reach what it transfers.
  Handle(names::kPortsEvent, false, channel, payload, {}, &payload);
}

// Takes the same path as SendMessageWithReply under another event name; nothing here blocks until
// the answer is given.
void FrameIpcHandler::SendMessageSync(bool internal,
                                      const std::string& channel,
                                      blink::CloneableMessage payload,
                                      AnswerCallback callback) {
  Handle(names::kSyncEvent, internal, channel, payload, std::move(callback),
         nullptr);
}

void FrameIpcHandler::SendToEmbedder(const std::string& channel,
                                     blink::CloneableMessage payload) {
  // The internal flag is fixed to false, as in PostTransferable, so these events never get the
  // private mark.
  Handle(names::kEmbedderEvent, false, channel, payload, {}, nullptr);
}

}  // namespace vireo
