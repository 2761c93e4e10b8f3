#ifndef PLATFORM_BLINK_RENDERER_WORKER_BADGE_H_
#define PLATFORM_BLINK_RENDERER_WORKER_BADGE_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-persistent-handle.h>

#include <vector>

#include "platform/blink/public/common/badging/badge_service_ipc.h"
#include "platform/mojo/bindings/remote.h"

namespace blink {

class ServiceWorkerContextProxy;

// `navigator.setAppBadge` and `clearAppBadge` of a service worker, over
// the browser's badge interface asked for through the worker's context
// proxy on first use. Lives on the worker's thread, inside its global
// scope, and goes before the worker's isolate.
class WorkerBadge {
 public:
  explicit WorkerBadge(ServiceWorkerContextProxy* proxy);
  WorkerBadge(const WorkerBadge&) = delete;
  WorkerBadge& operator=(const WorkerBadge&) = delete;
  ~WorkerBadge();

  // Gives the worker's global a `navigator` when it has none. Needs a
  // handle scope.
  void Install(v8::Local<v8::Context> context);

 private:
  static void Run(const v8::FunctionCallbackInfo<v8::Value>& info);

  ServiceWorkerContextProxy* const proxy_;  // Outlives this.
  v8::Isolate* isolate_ = nullptr;
  mojo::Remote<mojom::BadgeService> service_;
  std::vector<v8::Global<v8::Object>> cells_;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_WORKER_BADGE_H_
