#ifndef SRC_RENDERER_REALM_MESSAGE_SERVICE_H_
#define SRC_RENDERER_REALM_MESSAGE_SERVICE_H_

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-persistent-handle.h>

#include <cstdint>
#include <string>

#include "platform/base/memory/weak_ptr.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/mojo/bindings/receiver.h"
#include "src/common/mojom/main_to_renderer_ipc.h"

namespace blink {
class ServiceWorkerContextProxy;
}  // namespace blink

namespace vireo {

// A service worker thread's receiver of the main script's messages: serves
// the `MainToRendererIpc` interface through the worker's context proxy and
// hands each one-way message to the hidden handler of the worker's preload
// realm. Made with the thread's first realm; one per thread, kept in a
// thread-local slot; deleted when the worker's context goes. Lives on the
// service worker's thread.
class RealmMessageService : public mojom::MainToRendererIpc {
 public:
  // `proxy` outlives this service.
  RealmMessageService(blink::ServiceWorkerContextProxy* proxy,
                      int64_t version_id,
                      v8::Isolate* isolate,
                      v8::Local<v8::Context> context);
  RealmMessageService(const RealmMessageService&) = delete;
  RealmMessageService& operator=(const RealmMessageService&) = delete;
  ~RealmMessageService() override;

  // The calling thread's service, or null.
  static RealmMessageService* Current();
  // Takes over the thread's slot; null deletes the service in it.
  static void SetCurrent(RealmMessageService* service);

  int64_t version_id() const { return version_id_; }
  // The worker's proxy, whose provider reaches the browser's interfaces.
  blink::ServiceWorkerContextProxy* proxy() const { return proxy_; }

  // mojom::MainToRendererIpc:
  void DeliverMessage(bool internal,
                      const std::string& channel,
                      blink::CloneableMessage payload) override;
  void DeliverTransferable(const std::string& channel,
                           blink::TransferableMessage payload) override;
  void WriteHeapSnapshot(base::File file,
                         WriteHeapSnapshotCallback callback) override;

 private:
  void Bind(mojo::ScopedMessagePipeHandle pipe);

  THREAD_CHECKER(thread_checker_);
  blink::ServiceWorkerContextProxy* const proxy_;  // Outlives this.
  const int64_t version_id_;
  v8::Isolate* const isolate_;
  v8::Global<v8::Context> context_;
  mojo::Receiver<mojom::MainToRendererIpc> receiver_{this};
  base::WeakPtrFactory<RealmMessageService> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_RENDERER_REALM_MESSAGE_SERVICE_H_
