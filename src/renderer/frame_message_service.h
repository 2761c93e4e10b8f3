#ifndef SRC_RENDERER_FRAME_MESSAGE_SERVICE_H_
#define SRC_RENDERER_FRAME_MESSAGE_SERVICE_H_

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/content/public/renderer/render_frame_observer.h"
#include "platform/mojo/bindings/receiver.h"
#include "src/common/mojom/main_to_renderer_ipc.h"

namespace vireo {

class CommonRendererClient;

// A frame's receiver of the main script's messages: binds the frame's
// `MainToRendererIpc` end (only from the ready point on; of the ends that
// came before, the newest) and hands each message to the hidden handler of
// the frame's runtime script context. Deletes itself with its frame.
class FrameMessageService : public content::RenderFrameObserver,
                            public mojom::MainToRendererIpc {
 public:
  FrameMessageService(content::RenderFrame* render_frame,
                      CommonRendererClient* client);

  // content::RenderFrameObserver:
  bool OnInterfaceRequestForFrame(
      const std::string& name,
      mojo::ScopedMessagePipeHandle* handle) override;
  void DidCommitProvisionalLoad() override;

  // mojom::MainToRendererIpc:
  void DeliverMessage(bool internal,
                      const std::string& channel,
                      blink::CloneableMessage payload) override;
  void DeliverTransferable(const std::string& channel,
                           blink::TransferableMessage payload) override;
  void WriteHeapSnapshot(base::File file,
                         WriteHeapSnapshotCallback callback) override;

 private:
  ~FrameMessageService() override;

  void Bind(mojo::ScopedMessagePipeHandle pipe);

  bool ready_ = false;
  mojo::ScopedMessagePipeHandle pending_receiver_;
  mojo::Receiver<mojom::MainToRendererIpc> receiver_{this};
  CommonRendererClient* const client_;
  base::WeakPtrFactory<FrameMessageService> weak_factory_{this};
};

// Calls `handler.onMessage(internal, channel, ports, payload)` on the
// hidden message handler of `context`; logs and drops the message when the
// context has none.
void EmitIpcToRendererJs(v8::Isolate* isolate,
                         v8::Local<v8::Context> context,
                         bool internal,
                         const std::string& channel,
                         const std::vector<v8::Local<v8::Value>>& ports,
                         v8::Local<v8::Value> payload);

}  // namespace vireo

#endif  // SRC_RENDERER_FRAME_MESSAGE_SERVICE_H_
