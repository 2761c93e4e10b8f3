#ifndef PLATFORM_BLINK_RENDERER_PAGE_SERVICE_WORKERS_H_
#define PLATFORM_BLINK_RENDERER_PAGE_SERVICE_WORKERS_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-function.h>
#include <v8-persistent-handle.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/service_worker/page_service_worker_host_ipc.h"
#include "platform/mojo/bindings/remote.h"

namespace blink {

class WebLocalFrame;

// `navigator.serviceWorker` of one frame's main world: registers scripts
// and looks registrations up over the frame's service-worker interface,
// bound on first use. URLs are resolved against the document here; the
// browser checks them against the frame's own origin. Lives with its
// frame, on its thread.
class PageServiceWorkers {
 public:
  explicit PageServiceWorkers(WebLocalFrame* frame);
  PageServiceWorkers(const PageServiceWorkers&) = delete;
  PageServiceWorkers& operator=(const PageServiceWorkers&) = delete;
  ~PageServiceWorkers();

  void Install(v8::Local<v8::Context> context);
  // The document's contexts go: their calls wait for nothing more.
  void Reset();

 private:
  static void Run(const v8::FunctionCallbackInfo<v8::Value>& info);
  // `call(6, versionId, message, transfer)`: a message to a worker.
  void PostToWorker(const v8::FunctionCallbackInfo<v8::Value>& info);
  void Answer(uint32_t id,
              uint32_t status,
              const std::vector<std::string>& values);

  WebLocalFrame* const frame_;
  mojo::Remote<mojom::PageServiceWorkerHost> host_;
  v8::Global<v8::Context> context_;
  std::map<uint32_t, v8::Global<v8::Function>> waiting_;
  uint32_t next_id_ = 1;
  // Hold this object for the contexts' functions, which may outlive it.
  std::vector<v8::Global<v8::Object>> cells_;
  base::WeakPtrFactory<PageServiceWorkers> weak_factory_{this};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_SERVICE_WORKERS_H_
