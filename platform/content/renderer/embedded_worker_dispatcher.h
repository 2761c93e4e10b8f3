#ifndef PLATFORM_CONTENT_RENDERER_EMBEDDED_WORKER_DISPATCHER_H_
#define PLATFORM_CONTENT_RENDERER_EMBEDDED_WORKER_DISPATCHER_H_

#include <cstdint>
#include <map>
#include <memory>

#include "platform/base/memory/weak_ptr.h"
#include "platform/content/common/embedded_worker_ipc.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"

namespace mojo {
class AssociatedInterfaceChannel;
}  // namespace mojo

namespace content {

// The service workers and shared workers the browser runs in this
// renderer: each on a worker thread of its own, started with its script,
// stopped on request; a shared worker's imports load through the browser;
// their
// console messages and their requests for the browser's interfaces go to
// the browser. Lives on the renderer's main thread; stopping it ends every
// worker.
class EmbeddedWorkerDispatcher : public mojom::EmbeddedWorkerChannel {
 public:
  // Serves the browser's requests of `channel`, which outlives this.
  explicit EmbeddedWorkerDispatcher(mojo::AssociatedInterfaceChannel* channel);
  EmbeddedWorkerDispatcher(const EmbeddedWorkerDispatcher&) = delete;
  EmbeddedWorkerDispatcher& operator=(const EmbeddedWorkerDispatcher&) = delete;
  ~EmbeddedWorkerDispatcher() override;

  // The worker's end of its channel of the browser's associated
  // interfaces, once; invalid afterwards or for a worker without one. Any
  // thread (the worker's own asks).
  static mojo::ScopedMessagePipeHandle TakeWorkerChannel(int64_t version_id);

  // mojom::EmbeddedWorkerChannel:
  void Deliver(mojom::EmbeddedWorkerMessage message) override;

 private:
  class Worker;

  void Start(mojom::EmbeddedWorkerMessage message);
  void StartShared(mojom::EmbeddedWorkerMessage message);
  void OnEvaluated(int64_t version_id);
  void Stop(int64_t version_id);
  void Report(mojom::EmbeddedWorkerMessage message);

  mojo::Receiver<mojom::EmbeddedWorkerChannel> receiver_{this};
  mojo::Remote<mojom::EmbeddedWorkerChannel> host_;
  std::map<int64_t, std::unique_ptr<Worker>> workers_;
  base::WeakPtrFactory<EmbeddedWorkerDispatcher> weak_factory_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_RENDERER_EMBEDDED_WORKER_DISPATCHER_H_
