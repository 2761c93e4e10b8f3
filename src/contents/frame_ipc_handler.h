#ifndef SRC_CONTENTS_FRAME_IPC_HANDLER_H_
#define SRC_CONTENTS_FRAME_IPC_HANDLER_H_

#include <v8-local-handle.h>
#include <v8-object.h>

#include <string>
#include <utility>

#include "platform/base/memory/weak_ptr.h"
#include "platform/content/public/browser/web_contents_observer.h"
#include "platform/mojo/bindings/associated.h"
#include "src/common/mojom/renderer_to_main_ipc.h"

namespace content {
class RenderFrameHost;
}  // namespace content

namespace vireo {

class SessionWrapper;

// The browser's end of one frame's renderer-to-main interface: every
// message becomes one event on the session object of the frame's browser
// context, with an event object naming the sender; messages that expect
// an answer carry an answer handle. The frame and the session are looked
// up again for every message. Deletes itself when the pipe goes. UI
// thread.
class FrameIpcHandler : public mojom::RendererToMainIpc,
                        public content::WebContentsObserver {
 public:
  // Binds `receiver` for `frame`; the handler owns itself.
  static void Create(
      content::RenderFrameHost* frame,
      mojo::PendingAssociatedReceiver<mojom::RendererToMainIpc> receiver);

  // mojom::RendererToMainIpc:
  void SendMessage(bool internal,
                   const std::string& channel,
                   blink::CloneableMessage payload) override;
  void SendMessageWithReply(bool internal,
                            const std::string& channel,
                            blink::CloneableMessage payload,
                            AnswerCallback callback) override;
  void PostTransferable(const std::string& channel,
                        blink::TransferableMessage payload) override;
  void SendMessageSync(bool internal,
                       const std::string& channel,
                       blink::CloneableMessage payload,
                       AnswerCallback callback) override;
  void SendToEmbedder(const std::string& channel,
                      blink::CloneableMessage payload) override;

 private:
  FrameIpcHandler(
      content::RenderFrameHost* frame,
      mojo::PendingAssociatedReceiver<mojom::RendererToMainIpc> receiver);
  ~FrameIpcHandler() override;

  // The session of the frame's browser context (made when there is none
  // yet), or null. Needs a handle scope.
  SessionWrapper* FindSession(v8::Isolate* isolate) const;
  // The event object, or empty after answering `callback` (when given)
  // with the reason there is none.
  v8::Local<v8::Object> MakeIpcEvent(v8::Isolate* isolate,
                                     SessionWrapper* session,
                                     bool internal,
                                     AnswerCallback callback);
  void Handle(const char* event_name,
              bool internal,
              const std::string& channel,
              blink::CloneableMessage& payload,
              AnswerCallback callback,
              blink::TransferableMessage* transferable);

  const int process_id_;
  const int routing_id_;
  mojo::AssociatedReceiver<mojom::RendererToMainIpc> receiver_{this};
  base::WeakPtrFactory<FrameIpcHandler> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_CONTENTS_FRAME_IPC_HANDLER_H_
