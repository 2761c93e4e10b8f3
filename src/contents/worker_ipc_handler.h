#ifndef SRC_CONTENTS_WORKER_IPC_HANDLER_H_
#define SRC_CONTENTS_WORKER_IPC_HANDLER_H_

#include <v8-local-handle.h>
#include <v8-object.h>

#include <cstdint>
#include <string>

#include "platform/base/memory/raw_ptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/render_process_host_observer.h"
#include "platform/mojo/bindings/associated.h"
#include "src/common/mojom/renderer_to_main_ipc.h"

namespace vireo {

class SessionWrapper;

// The browser's end of one service worker's renderer-to-main interface:
// every message becomes one event on the session of the worker's process's
// browser context, with an event object naming the worker. Owns itself:
// deleted when the pipe goes or with its process host. UI thread.
class WorkerIpcHandler : public mojom::RendererToMainIpc,
                         public content::RenderProcessHostObserver {
 public:
  // Binds `receiver` for the worker `version_id` of the process; dropped
  // when there is no such process.
  static void Create(
      int render_process_id,
      int64_t version_id,
      mojo::PendingAssociatedReceiver<mojom::RendererToMainIpc> receiver);

  WorkerIpcHandler(const WorkerIpcHandler&) = delete;
  WorkerIpcHandler& operator=(const WorkerIpcHandler&) = delete;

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

  // content::RenderProcessHostObserver:
  void RenderProcessHostDestroyed(content::RenderProcessHost* host) override;

 private:
  WorkerIpcHandler(
      content::RenderProcessHost* host,
      int64_t version_id,
      mojo::PendingAssociatedReceiver<mojom::RendererToMainIpc> receiver);
  ~WorkerIpcHandler() override;

  SessionWrapper* FindSession(v8::Isolate* isolate) const;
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

  raw_ptr<content::RenderProcessHost> host_;
  const int64_t version_id_;
  mojo::AssociatedReceiver<mojom::RendererToMainIpc> receiver_{this};
  base::WeakPtrFactory<WorkerIpcHandler> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_CONTENTS_WORKER_IPC_HANDLER_H_
