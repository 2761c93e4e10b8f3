#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_SERVICE_WORKER_CONTEXT_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_SERVICE_WORKER_CONTEXT_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/observer_list.h"
#include "platform/base/observer_list_types.h"
#include "platform/base/time/time.h"
#include "platform/base/timer/timer.h"
#include "platform/blink/public/common/storage_key/storage_key.h"
#include "platform/mojo/core/handle.h"
#include "platform/network/url/gurl.h"

struct sqlite3;

namespace content {

class DevToolsAgentHost;

// The embedded worker's running status.
enum class EmbeddedWorkerStatus : int {
  kStopped = 0,
  kStarting = 1,
  kRunning = 2,
  kStopping = 3,
};

// A version's place in its registration's life.
enum class ServiceWorkerVersionStatus : int {
  kNew = 0,
  kInstalling = 1,
  kInstalled = 2,
  kActivating = 3,
  kActivated = 4,
  kRedundant = 5,
};

// What the engine answers a start or registration with.
enum class ServiceWorkerStatusCode : int {
  kOk = 0,
  kErrorFailed = 1,
  kErrorNotFound = 2,
  kErrorProcessNotFound = 3,
  kErrorStartWorkerFailed = 4,
  // The engine's rules refuse the registration.
  kErrorSecurity = 5,
};

enum class ServiceWorkerExternalRequestTimeoutType : int {
  kDefault = 0,
  kDoesNotTimeout = 1,
};

enum class ServiceWorkerExternalRequestResult : int {
  kOk = 0,
  kBadRequestId = 1,
  kWorkerNotRunning = 2,
  kNullContext = 3,
};

// One live version as the engine describes it.
struct ServiceWorkerVersionInfo {
  int64_t version_id = -1;
  int64_t registration_id = -1;
  GURL script_url;
  GURL scope;
  ServiceWorkerVersionStatus status = ServiceWorkerVersionStatus::kNew;
  EmbeddedWorkerStatus running_status = EmbeddedWorkerStatus::kStopped;
  // -1 while no renderer serves it.
  int process_id = -1;
};

// A registration's versions by their place; -1 for an empty one.
struct ServiceWorkerRegistrationInfo {
  int64_t registration_id = -1;
  GURL scope;
  int64_t installing_version_id = -1;
  int64_t waiting_version_id = -1;
  int64_t active_version_id = -1;
};

// The page a message to a worker comes from.
struct ServiceWorkerClientInfo {
  std::string id;
  GURL url;
  // "top-level" or "nested".
  std::string frame_type;
};

// An event for a version's global scope. Move-only.
struct ServiceWorkerEvent {
  enum class Type { kInstall, kActivate, kMessage };
  Type type = Type::kInstall;
  // kMessage: the value in the engine's structured-clone format, the
  // ports it transfers and the page that sent it.
  std::string data;
  std::vector<mojo::ScopedMessagePipeHandle> ports;
  ServiceWorkerClientInfo source;
};

// One running version.
struct ServiceWorkerRunningInfo {
  GURL script_url;
  GURL scope;
  int render_process_id = -1;
};

// A console message of a worker's context.
struct ConsoleMessage {
  // The engine's console source, 0 to 12.
  int source = 0;
  // The engine's console level: 0 verbose, 1 info, 2 warning, 3 error.
  int level = 1;
  std::u16string message;
  int line_number = 0;
  GURL source_url;
};

// What the embedder hears of a partition's service workers, on the UI
// thread.
class ServiceWorkerContextObserver : public base::CheckedObserver {
 public:
  virtual void OnRegistrationCompleted(const GURL& /*scope*/) {}
  virtual void OnVersionStartingRunning(int64_t /*version_id*/) {}
  virtual void OnVersionStartedRunning(
      int64_t /*version_id*/,
      const ServiceWorkerRunningInfo& /*running_info*/) {}
  virtual void OnVersionStoppingRunning(int64_t /*version_id*/) {}
  virtual void OnVersionStoppedRunning(int64_t /*version_id*/) {}
  virtual void OnVersionRedundant(int64_t /*version_id*/,
                                  const GURL& /*scope*/) {}
  virtual void OnReportConsoleMessage(int64_t /*version_id*/,
                                      const GURL& /*scope*/,
                                      const ConsoleMessage& /*message*/) {}
  // A version's state changed; the registration already holds it in its
  // new place.
  virtual void OnVersionStateChanged(int64_t /*version_id*/,
                                     const GURL& /*scope*/,
                                     ServiceWorkerVersionStatus /*status*/) {}
  // A new version of the registration is installing.
  virtual void OnRegistrationUpdateFound(const GURL& /*scope*/) {}
  // The registration is gone: unregistered, cleared, or its first version
  // failed to install.
  virtual void OnRegistrationDeleted(const GURL& /*scope*/) {}
};

// Who runs a partition's versions: starts one in a renderer and stops it,
// and reaches the interfaces its context serves. Set once per context;
// without one no version starts.
class ServiceWorkerHost {
 public:
  virtual ~ServiceWorkerHost() = default;
  // Runs `done` later with the process that runs the version, or false.
  virtual void StartWorker(
      const ServiceWorkerVersionInfo& version,
      base::OnceCallback<void(bool started, int process_id)> done) = 0;
  // Runs `done` later, once the version's context is gone.
  virtual void StopWorker(int64_t version_id, base::OnceClosure done) = 0;
  // Hands `pipe` to the running version's binder of `name`, on the
  // worker's own thread; without one the pipe is dropped.
  virtual void GetRemoteInterface(int64_t version_id,
                                  const std::string& name,
                                  mojo::ScopedMessagePipeHandle pipe) = 0;
  // Dispatches `event` in the running version; `done` runs later with
  // whether every promise given to its `waitUntil` fulfilled (false when
  // the worker ended first).
  virtual void DispatchEvent(int64_t version_id,
                             ServiceWorkerEvent event,
                             base::OnceCallback<void(bool)> done) = 0;
};

// The service workers of one storage partition: registrations by scope,
// each with its versions (ids unique in the partition), their states and
// running statuses, the external requests that keep a running version
// alive, and observers. A partition with a path keeps its registrations
// in a database there. Owned by the partition. UI thread.
class ServiceWorkerContext {
 public:
  // `path` empty: nothing is kept past the context.
  explicit ServiceWorkerContext(const base::FilePath& path);
  ServiceWorkerContext(const ServiceWorkerContext&) = delete;
  ServiceWorkerContext& operator=(const ServiceWorkerContext&) = delete;
  ~ServiceWorkerContext();

  // How long a running version without requests or events lives on.
  static constexpr base::TimeDelta kIdleTimeout = base::Seconds(30);
  // How long a request with the default timeout keeps a version, and how
  // long an event may take before it ends as failed.
  static constexpr base::TimeDelta kRequestTimeout = base::Minutes(5);

  void AddObserver(ServiceWorkerContextObserver* observer);
  void RemoveObserver(ServiceWorkerContextObserver* observer);

  void SetHost(std::unique_ptr<ServiceWorkerHost> host);
  ServiceWorkerHost* host() const { return host_.get(); }

  // The live version of `version_id`, or null.
  const ServiceWorkerVersionInfo* GetLiveVersionInfo(int64_t version_id) const;
  // The script a live version runs; empty for none.
  std::string GetScriptSource(int64_t version_id) const;
  bool IsLiveStartingServiceWorker(int64_t version_id) const;
  bool IsLiveRunningServiceWorker(int64_t version_id) const;
  // Hands `pipe` to the interface `name` the running version's context
  // serves; false (the pipe dropped) unless the version runs. The worker
  // serves its interfaces on its own thread, so their pipes are their own,
  // not associated with its process's channel.
  bool GetRemoteAssociatedInterfaces(int64_t version_id,
                                     const std::string& name,
                                     mojo::ScopedMessagePipeHandle pipe);

  ServiceWorkerExternalRequestResult StartingExternalRequest(
      int64_t version_id,
      ServiceWorkerExternalRequestTimeoutType timeout_type,
      const std::string& request_uuid);
  ServiceWorkerExternalRequestResult FinishedExternalRequest(
      int64_t version_id,
      const std::string& request_uuid);
  // The open requests of the running versions of `key`'s origin.
  size_t CountExternalRequestsForTest(const blink::StorageKey& key) const;

  // Ordered by version id.
  const std::map<int64_t, ServiceWorkerRunningInfo>&
  GetRunningServiceWorkerInfos() const {
    return running_infos_;
  }

  using StartWorkerCallback = base::OnceCallback<
      void(int64_t version_id, int process_id, int thread_id)>;
  using StatusCodeCallback =
      base::OnceCallback<void(ServiceWorkerStatusCode status)>;
  // Starts the active version of the registration of exactly `scope` in
  // `key`'s origin; the answer comes later.
  void StartWorkerForScope(const GURL& scope,
                           const blink::StorageKey& key,
                           StartWorkerCallback info_callback,
                           StatusCodeCallback failure_callback);
  // Runs `callback` later, once every version stopped.
  void StopAllServiceWorkers(base::OnceClosure callback);

  // A registration of the script `script_url` (its `source`) for `scope`:
  // a new registration, or a new version when the script differs from the
  // newest version's. The new version's script runs, then it installs
  // (its install event) and activates (its activate event), the version
  // it replaces then redundant. `callback` answers with the
  // registration's id once the script ran and the version is installing
  // (at once for the same bytes); `installed`, when given, once it
  // installed and activates, or with the failure. A failed install makes
  // the version redundant, and a registration left without versions is
  // removed. The engine's rules (`IsRegistrationAllowed`) refuse it before
  // anything changes.
  using RegisterCallback =
      base::OnceCallback<void(ServiceWorkerStatusCode status, int64_t)>;
  void RegisterServiceWorker(const GURL& scope,
                             const GURL& script_url,
                             const std::string& source,
                             RegisterCallback callback,
                             RegisterCallback installed = {});
  // The same for a registration's update with a script fetched again:
  // nothing for the same bytes; no registration-completed notice.
  // kErrorNotFound when `scope` has no registration.
  void UpdateServiceWorker(const GURL& scope,
                           const std::string& source,
                           RegisterCallback callback);
  // Removes the registration of exactly `scope` in `key`'s origin; its
  // versions become redundant (running ones stop). `callback` runs later
  // with whether there was one.
  void UnregisterServiceWorker(const GURL& scope,
                               const blink::StorageKey& key,
                               base::OnceCallback<void(bool)> callback);
  // Dispatches a page's message to a live, not redundant version, started
  // first when it does not run; false when there is no such version.
  bool DispatchMessageEvent(int64_t version_id, ServiceWorkerEvent event);
  std::optional<ServiceWorkerRegistrationInfo> GetRegistrationInfo(
      const GURL& scope) const;
  // The scopes of the registrations, and the active version of one; -1
  // without one.
  std::vector<GURL> GetRegistrationScopes() const;
  // A script of a service-worker scheme (http, https or one added for
  // service workers), of the scope's origin, and a scope inside the
  // script's folder.
  static bool IsRegistrationAllowed(const GURL& scope, const GURL& script_url);
  int64_t GetActiveVersionId(const GURL& scope) const;
  // Removes the registrations of `origin`'s pages (none for an opaque
  // one), or every one without an origin; their versions become
  // redundant. `done` runs later.
  void DeleteForOrigin(const std::optional<url::Origin>& origin,
                       base::OnceClosure done);

  // The worker's console.
  void ReportConsoleMessage(int64_t version_id, const ConsoleMessage& message);
  // The renderer of a running version went: it stops.
  void OnWorkerProcessGone(int64_t version_id);

  // Test controls: how long idle versions and default requests live.
  void SetTimeoutsForTesting(base::TimeDelta idle, base::TimeDelta request);

  base::WeakPtr<ServiceWorkerContext> AsWeakPtr() {
    return weak_factory_.GetWeakPtr();
  }

 private:
  struct Version;
  struct Registration;

  Version* FindVersion(int64_t version_id);
  const Version* FindVersion(int64_t version_id) const;
  Registration* FindRegistration(const GURL& scope);
  void SetStatus(Version* version, ServiceWorkerVersionStatus status);
  void StartVersion(int64_t version_id, base::OnceCallback<void(bool)> done);
  void OnVersionStarted(int64_t version_id, bool started, int process_id);
  void StopVersion(int64_t version_id, base::OnceClosure done);
  void OnVersionStopped(int64_t version_id);
  void Install(const GURL& scope,
               const GURL& script_url,
               const std::string& source,
               bool notify_completed,
               RegisterCallback callback,
               RegisterCallback installed);
  void OnInstalled(GURL scope,
                   int64_t version_id,
                   bool notify_completed,
                   RegisterCallback installed,
                   bool ok);
  // The waiting version becomes the active one. No page is controlled by
  // a worker, so nothing holds a waiting version back.
  void Activate(Registration* registration);
  // The version runs `event` once started; `done` hears the outcome.
  void Dispatch(int64_t version_id,
                ServiceWorkerEvent event,
                base::OnceCallback<void(bool)> done);
  void MakeRedundant(int64_t version_id);
  // A version's developer-tools target.
  scoped_refptr<DevToolsAgentHost> MakeAgent(
      const ServiceWorkerVersionInfo& info);
  // Removes a registration: its versions become redundant.
  void ClearRegistration(const std::string& spec);
  // The registration's newest version: installing, waiting or active.
  const Version* NewestVersion(const Registration& registration) const;
  // Runs after every change of a running version's requests: stops it
  // when nothing keeps it.
  void ScheduleIdleCheck(int64_t version_id);
  void CheckIdle(int64_t version_id);

  void OpenDatabase();
  void LoadRegistrations();
  void StoreRegistration(const Registration& registration);
  void DeleteStoredRegistration(const GURL& scope);

  const base::FilePath path_;
  base::TimeDelta idle_timeout_ = kIdleTimeout;
  base::TimeDelta request_timeout_ = kRequestTimeout;
  std::unique_ptr<ServiceWorkerHost> host_;
  std::map<std::string, std::unique_ptr<Registration>> registrations_;
  std::map<int64_t, std::unique_ptr<Version>> versions_;
  std::map<int64_t, ServiceWorkerRunningInfo> running_infos_;
  int64_t next_version_id_ = 1;
  int64_t next_registration_id_ = 1;
  sqlite3* db_ = nullptr;
  base::ObserverList<ServiceWorkerContextObserver> observers_;
  base::WeakPtrFactory<ServiceWorkerContext> weak_factory_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_SERVICE_WORKER_CONTEXT_H_
