#ifndef SRC_SESSION_SESSION_SERVICE_WORKERS_WRAPPER_H_
#define SRC_SESSION_SESSION_SERVICE_WORKERS_WRAPPER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-promise.h>

#include <cstdint>
#include <utility>

#include "platform/base/memory/raw_ptr.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/content/public/browser/service_worker_context.h"
#include "platform/gin/arguments.h"
#include "platform/gin/wrapper_info.h"
#include "src/bridge/pending_promise.h"
#include "src/bridge/wrapped_object_base.h"

namespace content {
class BrowserContext;
class StoragePartition;
}  // namespace content

namespace vireo {

// The promise of one start of a scope's worker, shared by its two
// answers; it goes with the last of them, settled or not.
class StartWorkerPromiseHolder
    : public base::RefCountedThreadSafe<StartWorkerPromiseHolder> {
 public:
  explicit StartWorkerPromiseHolder(PendingPromise promise)
      : promise_(std::move(promise)) {}
  PendingPromise& promise() { return promise_; }

 private:
  friend class base::RefCountedThreadSafe<StartWorkerPromiseHolder>;
  ~StartWorkerPromiseHolder() = default;

  PendingPromise promise_;
};

// The session's object of the service workers of its context's default
// storage partition: the engine's reports as events (a worker's console
// message, a completed registration, a running-status change), the running
// workers, their main-process objects, a scope's start and stopping them
// all. One per session, kept by it. UI thread.
class SessionServiceWorkersWrapper
    : public WrappedObjectBase,
      public content::ServiceWorkerContextObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  using Created =
      std::pair<v8::Local<v8::Object>, SessionServiceWorkersWrapper*>;

  // Both members empty when no wrapper could be made.
  static Created Create(v8::Isolate* isolate,
                        content::BrowserContext* browser_context);

  SessionServiceWorkersWrapper(const SessionServiceWorkersWrapper&) = delete;
  SessionServiceWorkersWrapper& operator=(const SessionServiceWorkersWrapper&) =
      delete;

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

  // content::ServiceWorkerContextObserver:
  void OnReportConsoleMessage(int64_t version_id,
                              const GURL& scope,
                              const content::ConsoleMessage& message) override;
  void OnRegistrationCompleted(const GURL& scope) override;
  void OnVersionStartingRunning(int64_t version_id) override;
  void OnVersionStartedRunning(
      int64_t version_id,
      const content::ServiceWorkerRunningInfo& running_info) override;
  void OnVersionStoppingRunning(int64_t version_id) override;
  void OnVersionStoppedRunning(int64_t version_id) override;
  void OnVersionRedundant(int64_t version_id, const GURL& scope) override;

 private:
  explicit SessionServiceWorkersWrapper(
      content::BrowserContext* browser_context);
  ~SessionServiceWorkersWrapper() override;

  void OnRunningStatusChanged(int64_t version_id,
                              content::EmbeddedWorkerStatus status);
  void EmitCancelable(const char* name, v8::Local<v8::Object> details);

  // Script methods.
  v8::Local<v8::Value> GetAllRunningInfo(v8::Isolate* isolate);
  v8::Local<v8::Value> GetRunningInfoDeprecated(gin::Arguments* args);
  v8::Local<v8::Value> GetRunningInfo(gin::Arguments* args);
  v8::Local<v8::Value> GetWorkerForVersion(gin::Arguments* args);
  v8::Local<v8::Value> FindWorkerForVersion(gin::Arguments* args);
  v8::Local<v8::Promise> StartWorker(gin::Arguments* args);
  v8::Local<v8::Promise> StopAllWorkers(v8::Isolate* isolate);

  void OnStartWorkerSucceeded(scoped_refptr<StartWorkerPromiseHolder> holder,
                              int64_t version_id,
                              int process_id,
                              int thread_id);
  void OnStartWorkerFailed(scoped_refptr<StartWorkerPromiseHolder> holder,
                           content::ServiceWorkerStatusCode status);

  raw_ptr<content::ServiceWorkerContext> service_worker_context_;
  raw_ptr<content::StoragePartition> storage_partition_;
  base::WeakPtrFactory<SessionServiceWorkersWrapper> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_SESSION_SESSION_SERVICE_WORKERS_WRAPPER_H_
