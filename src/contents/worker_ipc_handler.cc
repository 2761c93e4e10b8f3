/*
 * Turns the mojo calls of one service worker into events emitted on the session of its process's
 * browser context. The message methods mostly just pick an event name and go through Handle, which
 * finds the session, has the event object built and emits it. Calls that expect a reply carry a
 * callback, which travels on the event as an answer handle. The object has no outside owner:
 * either the pipe's disconnect or the process host's end deletes it, whichever comes first.
 */
#include "src/contents/worker_ipc_handler.h"

#include <v8-container.h>
#include <v8-primitive.h>

#include <vector>

#include "platform/base/functional/bind.h"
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
#include "src/session/session_wrapper.h"

namespace vireo {

namespace names = frame_ipc_names;

// static
void WorkerIpcHandler::Create(
    int render_process_id,
    int64_t version_id,
    mojo::PendingAssociatedReceiver<mojom::RendererToMainIpc> receiver) {
  content::RenderProcessHost* host =
      content::RenderProcessHost::FromID(render_process_id);
  // Returning here destroys the unbound `receiver`, which closes the pipe.
  if (!host) {
    return;
  }
  // No pointer is kept, because the constructor registers both paths that later delete the object.
  new WorkerIpcHandler(host, version_id, std::move(receiver));
}

WorkerIpcHandler::WorkerIpcHandler(
    content::RenderProcessHost* host,
    int64_t version_id,
    mojo::PendingAssociatedReceiver<mojom::RendererToMainIpc> receiver)
    : host_(host), version_id_(version_id) {
  host_->AddObserver(this);
  receiver_.Bind(std::move(receiver));
  // Has to follow Bind, since a disconnect handler can only be set on a bound receiver. The weak
  // pointer makes the handler do nothing once the object is gone.
  receiver_.set_disconnect_handler(base::BindOnce(
      [](base::WeakPtr<WorkerIpcHandler> self) {
        if (self) {
          delete self.get();
        }
      },
      weak_factory_.GetWeakPtr()));
}

WorkerIpcHandler::~WorkerIpcHandler() {
  // Still set when the pipe went first; the host must then forget this observer, or it would later
  // call a deleted object. Null when the host went first, as that path has already unregistered.
  if (host_) {
    host_->RemoveObserver(this);
  }
}

void WorkerIpcHandler::RenderProcessHostDestroyed(
    content::RenderProcessHost* /*host*/) {
  // Clearing host_ before the delete keeps the destructor from unregistering a second time. No
  // member may be used after the delete.
  host_->RemoveObserver(this);
  host_ = nullptr;
  delete this;
}

// Prefers the session wrapper that exists and makes one only when there is none, so a worker can
// send before a wrapper was made. Gives null without a host or browser context.
SessionWrapper* WorkerIpcHandler::FindSession(v8::Isolate* isolate) const {
  content::BrowserContext* browser_context =
      host_ ? host_->GetBrowserContext() : nullptr;
  if (!browser_context) {
    return nullptr;
  }
  if (SessionWrapper* session =
          SessionWrapper::FromBrowserContext(browser_context)) {
    return session;
  }
  return SessionWrapper::GetOrCreate(
             isolate, static_cast<AppBrowserContext*>(browser_context))
      .second;
}

// Builds the event object and takes over `callback`. The result is empty when there is no session
// object or no event could be made, and Handle then emits nothing.
v8::Local<v8::Object> WorkerIpcHandler::MakeIpcEvent(v8::Isolate* isolate,
                                                     SessionWrapper* session,
                                                     bool internal,
                                                     AnswerCallback callback) {
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Object> session_object;
  if (session) {
    session_object =
        session->EnsureWrapper(isolate, &SessionWrapper::kWrapperInfo);
  }
  if (session_object.IsEmpty()) {
    // A worker waiting for a reply gets an error here instead of an event; the handle is made just
    // to send it. Messages without a callback end silently.
    if (callback) {
      auto [object, handle] =
          IpcAnswerHandle::Create(isolate, std::move(callback));
      if (handle) {
        handle->SendError(names::kNoSessionError);
      }
    }
    return {};
  }
  auto [event, native_event] = NewEventObject(isolate);
  if (event.IsEmpty()) {
    return {};
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // A failed set is ignored, so the event still goes out without that key. The version id is
  // stored as a double, exact up to 2^53: 9007199254740993 would read as 9007199254740992.
  auto set = [&](const char* key, v8::Local<v8::Value> value) {
    event->Set(context, gin::StringToV8(isolate, key), value).FromMaybe(false);
  };
  set(names::kTypeKey,
      gin::StringToV8(isolate, names::kServiceWorkerSenderType));
  set(names::kVersionIdKey,
      v8::Number::New(isolate, static_cast<double>(version_id_)));
  set(names::kProcessIdKey, v8::Integer::New(isolate, host_->GetID()));
  set(names::kSessionKey, session_object);
  // Only SendMessageWithReply and SendMessageSync pass a callback, so other events have no answer
  // key.
  if (callback) {
    auto [handle_object, handle] =
        IpcAnswerHandle::Create(isolate, std::move(callback));
    if (handle) {
      set(names::kAnswerKey, handle_object);
    }
  }
  // The mark is a private symbol, which ordinary property access from script does not see. ForApi
  // returns the same symbol for the same name, so other native code can look it up.
  if (internal) {
    event
        ->SetPrivate(
            context,
            v8::Private::ForApi(isolate,
                                gin::StringToV8(isolate, names::kInternalKey)),
            v8::True(isolate))
        .FromMaybe(false);
  }
  return scope.Escape(event);
}

void WorkerIpcHandler::Handle(const char* event_name,
                              bool internal,
                              const std::string& channel,
                              blink::CloneableMessage& payload,
                              AnswerCallback callback,
                              blink::TransferableMessage* transferable) {
  v8::Isolate* isolate = GetMainIsolate();
  v8::HandleScope handle_scope(isolate);
  SessionWrapper* session = FindSession(isolate);
  v8::Local<v8::Object> event =
      MakeIpcEvent(isolate, session, internal, std::move(callback));
  // Also covers a null session, for which MakeIpcEvent returns an empty event; that is why
  // `session` is used unchecked below.
  if (event.IsEmpty()) {
    return;
  }
  v8::Local<v8::Object> session_object =
      session->EnsureWrapper(isolate, &SessionWrapper::kWrapperInfo);
  if (session_object.IsEmpty()) {
    return;
  }
  // Enters the context the session object was created in, so the emit does not depend on which
  // context was current when the mojo call arrived.
  v8::Context::Scope context_scope(session_object->GetCreationContextChecked());
  EmitIpcOnSession(isolate, session_object, event_name, event, channel, payload,
                   transferable);
}

void WorkerIpcHandler::SendMessage(bool internal,
                                   const std::string& channel,
                                   blink::CloneableMessage payload) {
  Handle(names::kMessageEvent, internal, channel, payload, {}, nullptr);
}

void WorkerIpcHandler::SendMessageWithReply(bool internal,
                                            const std::string& channel,
                                            blink::CloneableMessage payload,
                                            AnswerCallback callback) {
  Handle(names::kInvokeEvent, internal, channel, payload, std::move(callback),
         nullptr);
}

void WorkerIpcHandler::PostTransferable(const std::string& channel,
                                        blink::TransferableMessage payload) {
  // The same message is passed twice, as the cloneable payload and by pointer as the transferable.
  // Both refer to the local parameter, which lives until Handle returns.
  Handle(names::kPortsEvent, false, channel, payload, {}, &payload);
}

void WorkerIpcHandler::SendMessageSync(bool internal,
                                       const std::string& channel,
                                       blink::CloneableMessage payload,
                                       AnswerCallback callback) {
  // Differs from SendMessageWithReply in the event name alone. Nothing waits here; the answer goes
  // back through the callback.
  Handle(names::kSyncEvent, internal, channel, payload, std::move(callback),
         nullptr);
}

void WorkerIpcHandler::SendToEmbedder(const std::string& /*channel*/,
                                      blink::CloneableMessage /*payload*/) {
  // A service worker has no embedder: the message goes.
}

}  // namespace vireo
