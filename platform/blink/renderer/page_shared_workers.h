#ifndef PLATFORM_BLINK_RENDERER_PAGE_SHARED_WORKERS_H_
#define PLATFORM_BLINK_RENDERER_PAGE_SHARED_WORKERS_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-function.h>
#include <v8-persistent-handle.h>

#include <cstdint>
#include <map>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/worker/shared_worker_connector_ipc.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"

namespace blink {

class WebLocalFrame;

// `SharedWorker` of one frame's main world. Each `new SharedWorker(url)`
// makes an entangled pair of ports: the page keeps one as `worker.port`,
// the browser hands the other to the worker of the document's origin,
// script URL and name, which it starts where none runs. The connection
// to the browser lasts as long as the document: the browser ends a worker
// once every document that connected to it is gone. Lives with its frame,
// on its thread.
class PageSharedWorkers : public mojom::SharedWorkerConnector {
 public:
  explicit PageSharedWorkers(WebLocalFrame* frame);
  PageSharedWorkers(const PageSharedWorkers&) = delete;
  PageSharedWorkers& operator=(const PageSharedWorkers&) = delete;
  ~PageSharedWorkers() override;

  void Install(v8::Local<v8::Context> context);
  // The document's contexts go, and with them its connections.
  void Reset();

  // mojom::SharedWorkerConnector (the browser's answers):
  void Deliver(mojom::SharedWorkerMessage message) override;

 private:
  static void Run(const v8::FunctionCallbackInfo<v8::Value>& info);
  void Connect(const v8::FunctionCallbackInfo<v8::Value>& info);
  bool EnsureHost();

  WebLocalFrame* const frame_;
  mojo::Remote<mojom::SharedWorkerConnector> host_;
  mojo::Receiver<mojom::SharedWorkerConnector> receiver_{this};
  v8::Global<v8::Context> context_;
  // Each connection's error callback, until the document goes.
  std::map<uint32_t, v8::Global<v8::Function>> failures_;
  uint32_t next_id_ = 1;
  std::vector<v8::Global<v8::Object>> cells_;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_SHARED_WORKERS_H_
