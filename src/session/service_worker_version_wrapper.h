#ifndef SRC_SESSION_SERVICE_WORKER_VERSION_WRAPPER_H_
#define SRC_SESSION_SERVICE_WORKER_VERSION_WRAPPER_H_

#include <v8-context.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>
#include <v8-template.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/memory/raw_ptr.h"
#include "platform/content/public/browser/service_worker_context.h"
#include "platform/gin/arguments.h"
#include "platform/gin/wrapper_info.h"
#include "platform/mojo/bindings/remote.h"
#include "src/bridge/wrapped_object_base.h"
#include "src/common/mojom/main_to_renderer_ipc.h"

namespace content {
class StoragePartition;
}  // namespace content

namespace vireo {

// One live version of a partition's service worker.
struct ServiceWorkerVersionKey {
  int64_t version_id = 0;
  const content::StoragePartition* storage_partition = nullptr;
  bool operator==(const ServiceWorkerVersionKey& other) const = default;
};

// The main script's object of one live service-worker version of one
// storage partition: sends to the worker's renderer, external requests
// that keep it alive, and its id, scope and script URL. At most one per
// version and partition (a process-wide registry keeps them). Pinned
// until the version stops for good; then it reads destroyed and its
// script object may go. Made only by the session's service-workers
// object. UI thread.
class ServiceWorkerVersionWrapper : public WrappedObjectBase {
 public:
  static gin::WrapperInfo kWrapperInfo;

  using Created =
      std::pair<v8::Local<v8::Object>, ServiceWorkerVersionWrapper*>;

  // The object of the version, or null; never makes one.
  static ServiceWorkerVersionWrapper* FromVersionId(
      int64_t version_id,
      const content::StoragePartition* storage_partition);
  // The object of the version, made when the engine has a live version
  // that is not redundant; both members empty otherwise.
  static Created GetOrCreate(
      v8::Isolate* isolate,
      content::ServiceWorkerContext* context,
      int64_t version_id,
      const content::StoragePartition* storage_partition);

  // The class's constructor (which makes no usable object) in `context`.
  static v8::Local<v8::Function> GetConstructor(v8::Isolate* isolate,
                                                v8::Local<v8::Context> context);

  ServiceWorkerVersionWrapper(const ServiceWorkerVersionWrapper&) = delete;
  ServiceWorkerVersionWrapper& operator=(const ServiceWorkerVersionWrapper&) =
      delete;

  // Before the session's event of the change.
  void OnRunningStatusChanged(content::EmbeddedWorkerStatus status);
  void MarkRedundant() { redundant_ = true; }

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

 private:
  ServiceWorkerVersionWrapper(content::ServiceWorkerContext* context,
                              int64_t version_id,
                              ServiceWorkerVersionKey key);
  ~ServiceWorkerVersionWrapper() override;

  static void FillPrototypeTemplate(v8::Isolate* isolate,
                                    v8::Local<v8::ObjectTemplate> prototype);

  void PinWrapper(v8::Isolate* isolate, v8::Local<v8::Object> wrapper);
  void RefreshVersionInfo();
  void MarkDestroyed();
  void MaybeDisconnectRemote();

  // Script members.
  void Send(gin::Arguments* args);
  bool IsDestroyed() const { return destroyed_; }
  v8::Local<v8::Value> StartExternalRequest(gin::Arguments* args);
  void FinishExternalRequest(gin::Arguments* args);
  double CountExternalRequests();
  double GetVersionId() const { return static_cast<double>(version_id_); }
  std::string GetScope() const;
  std::string GetScriptUrl() const;

  v8::Global<v8::Object> pinned_wrapper_;
  const int64_t version_id_;
  const ServiceWorkerVersionKey key_;
  bool destroyed_ = false;
  bool redundant_ = false;
  std::optional<content::ServiceWorkerVersionInfo> version_info_;
  raw_ptr<content::ServiceWorkerContext> service_worker_context_;
  // Unbound until the first send.
  mojo::Remote<mojom::MainToRendererIpc> remote_;
};

// Registers the module of the worker class.
void RegisterServiceWorkerMainModule();

}  // namespace vireo

#endif  // SRC_SESSION_SERVICE_WORKER_VERSION_WRAPPER_H_
