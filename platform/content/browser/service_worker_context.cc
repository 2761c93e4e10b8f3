/*
 * Keeps service-worker registrations by scope and takes the versions of their scripts from
 * installing through waiting to active, and at last to redundant. Apart from that status, each
 * version has a running state, which StartVersion and StopVersion change by asking the host and
 * which the host's answers complete. Events go through Dispatch, which starts the worker if needed
 * and counts the event as pending, so that the idle check doesn't stop the worker under it.
 * Observers and callbacks may call back in and erase versions or registrations, so raw pointers
 * have to be looked up again after them. With a storage path, the scope, script URL and source of
 * installed scripts are kept in SQLite and loaded again by the constructor.
 */
#include "platform/content/public/browser/service_worker_context.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "platform/base/barrier_closure.h"
#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback_helpers.h"
#include "platform/base/location.h"
#include "platform/base/logging.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/time/time.h"
#include "platform/blink/public/common/devtools/devtools_session.h"
#include "platform/content/browser/sql_statement.h"
#include "platform/content/public/browser/devtools_agent_host.h"
#include "platform/network/url/origin.h"
#include "platform/network/url/url_util.h"

namespace content {
namespace {

constexpr char kDatabaseName[] = "Service Worker.db";
// The scope is the primary key, so there is at most one row for a scope and a newer script
// replaces the older one. IF NOT EXISTS lets the same statement run on each opening.
constexpr char kSchema[] =
    "CREATE TABLE IF NOT EXISTS registrations ("
    "scope BLOB PRIMARY KEY, script_url BLOB NOT NULL, source BLOB NOT NULL)";

// Used for answers that must not run inside the call that asked for them; they run on the same
// sequence, in a later task.
void PostTask(base::OnceClosure task) {
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(FROM_HERE,
                                                           std::move(task));
}

// Opaque origins match nothing, not even each other. Without those checks two of them would
// compare equal, since an opaque origin serializes as "null".
bool SameOrigin(const GURL& url, const url::Origin& origin) {
  const url::Origin of_url = url::Origin::Create(url);
  return !of_url.opaque() && !origin.opaque() &&
         of_url.Serialize() == origin.Serialize();
}

}  // namespace

// Owned by versions_ under its id. It is erased by MakeRedundant when it is already stopped, or
// else by OnVersionStopped once a redundant version has stopped.
struct ServiceWorkerContext::Version {
  // Its clients hear the target close once the version went: what they
  // do then finds the context's maps as they are.
  ~Version() {
    // The bound reference keeps the agent alive until the task has run, although the version
    // itself is gone by then.
    if (agent) {
      PostTask(base::BindOnce(&DevToolsAgentHost::WorkerEnded, agent));
    }
  }

  ServiceWorkerVersionInfo info;
  // The version's developer-tools target, running or not.
  scoped_refptr<DevToolsAgentHost> agent;
  // Compared byte for byte when a script is registered or updated, to tell whether there is
  // anything new to install.
  std::string source;
  // Request id -> when it expires; none for requests without a timeout.
  std::map<std::string, std::optional<base::TimeTicks>> requests;
  base::TimeTicks last_activity;
  // Bumped by each idle check scheduled; older checks do nothing.
  uint64_t idle_generation = 0;
  // Events dispatched in this run and not yet finished: they keep it
  // running. `run` counts the version's starts.
  int pending_events = 0;
  uint64_t run = 0;
  // Run with true once the worker runs, or with false when the start fails or the process goes.
  // Callers that arrive while it is starting join this list rather than start it twice.
  std::vector<base::OnceCallback<void(bool)>> start_callbacks;
  // Run when the worker has stopped, after a redundant version was erased. A start asked for
  // during the stop waits here too.
  std::vector<base::OnceClosure> stop_callbacks;
};

// Holds its versions by id only, with -1 for an empty place. A version moves from installing to
// waiting to active and is in one place at a time. While its script is first starting it is in
// none of them and is tied to the registration only by its registration_id.
struct ServiceWorkerContext::Registration {
  int64_t id = -1;
  GURL scope;
  int64_t installing_version_id = -1;
  int64_t waiting_version_id = -1;
  int64_t active_version_id = -1;
};

ServiceWorkerContext::ServiceWorkerContext(const base::FilePath& path)
    : path_(path) {
  // With an empty path no database is opened, and the registrations live only in memory.
  if (!path_.empty()) {
    OpenDatabase();
    LoadRegistrations();
  }
}

// The host is reset in the body, before the members are destroyed, so that the maps still exist
// while it shuts its workers down.
ServiceWorkerContext::~ServiceWorkerContext() {
  // The host's workers go with it.
  host_.reset();
  if (db_) {
    sqlite3_close_v2(db_);
  }
}

void ServiceWorkerContext::AddObserver(ServiceWorkerContextObserver* observer) {
  observers_.AddObserver(observer);
}

void ServiceWorkerContext::RemoveObserver(
    ServiceWorkerContextObserver* observer) {
  observers_.RemoveObserver(observer);
}

// Until a host is set, StartVersion answers false and no worker runs.
void ServiceWorkerContext::SetHost(std::unique_ptr<ServiceWorkerHost> host) {
  host_ = std::move(host);
}

// The pointer lasts only until the version is erased, so don't hold it across a call that runs
// observers or callbacks.
ServiceWorkerContext::Version* ServiceWorkerContext::FindVersion(
    int64_t version_id) {
  auto found = versions_.find(version_id);
  return found == versions_.end() ? nullptr : found->second.get();
}

const ServiceWorkerContext::Version* ServiceWorkerContext::FindVersion(
    int64_t version_id) const {
  auto found = versions_.find(version_id);
  return found == versions_.end() ? nullptr : found->second.get();
}

// Finds only the exact scope; this is no prefix match of a page URL against the scopes.
ServiceWorkerContext::Registration* ServiceWorkerContext::FindRegistration(
    const GURL& scope) {
  auto found = registrations_.find(scope.spec());
  return found == registrations_.end() ? nullptr : found->second.get();
}

// "Live" means that the version is still in versions_, so a stopped one is returned as well. The
// pointer goes stale when the version is erased.
const ServiceWorkerVersionInfo* ServiceWorkerContext::GetLiveVersionInfo(
    int64_t version_id) const {
  const Version* version = FindVersion(version_id);
  return version ? &version->info : nullptr;
}

std::string ServiceWorkerContext::GetScriptSource(int64_t version_id) const {
  const Version* version = FindVersion(version_id);
  return version ? version->source : std::string();
}

bool ServiceWorkerContext::IsLiveStartingServiceWorker(
    int64_t version_id) const {
  const Version* version = FindVersion(version_id);
  return version &&
         version->info.running_status == EmbeddedWorkerStatus::kStarting;
}

bool ServiceWorkerContext::IsLiveRunningServiceWorker(
    int64_t version_id) const {
  const Version* version = FindVersion(version_id);
  return version &&
         version->info.running_status == EmbeddedWorkerStatus::kRunning;
}

// Needs a running worker; one that is still starting is refused. On false the pipe is closed with
// the argument.
bool ServiceWorkerContext::GetRemoteAssociatedInterfaces(
    int64_t version_id,
    const std::string& name,
    mojo::ScopedMessagePipeHandle pipe) {
  if (!host_ || !IsLiveRunningServiceWorker(version_id)) {
    return false;
  }
  host_->GetRemoteInterface(version_id, name, std::move(pipe));
  return true;
}

// Records a request that keeps the running worker alive beyond its idle time. An id may be open
// only once for a version; a second start with the same id is refused and leaves the first as it
// was.
ServiceWorkerExternalRequestResult
ServiceWorkerContext::StartingExternalRequest(
    int64_t version_id,
    ServiceWorkerExternalRequestTimeoutType timeout_type,
    const std::string& request_uuid) {
  Version* version = FindVersion(version_id);
  if (!version ||
      version->info.running_status != EmbeddedWorkerStatus::kRunning) {
    return ServiceWorkerExternalRequestResult::kWorkerNotRunning;
  }
  if (version->requests.count(request_uuid)) {
    return ServiceWorkerExternalRequestResult::kBadRequestId;
  }
  // Left empty for the other timeout types: such a request has no expiry and holds the worker
  // until it is finished.
  std::optional<base::TimeTicks> expiry;
  if (timeout_type == ServiceWorkerExternalRequestTimeoutType::kDefault) {
    expiry = base::TimeTicks::Now() + request_timeout_;
  }
  version->requests.emplace(request_uuid, expiry);
  version->last_activity = base::TimeTicks::Now();
  // The new request may move the deadline, so the pending check is replaced by one that counts it
  // in.
  ScheduleIdleCheck(version_id);
  return ServiceWorkerExternalRequestResult::kOk;
}

// A request that CheckIdle has already expired is gone from the map, so finishing it late gives
// kBadRequestId. The same happens after a restart, because a stop clears the requests.
ServiceWorkerExternalRequestResult
ServiceWorkerContext::FinishedExternalRequest(int64_t version_id,
                                              const std::string& request_uuid) {
  Version* version = FindVersion(version_id);
  if (!version ||
      version->info.running_status != EmbeddedWorkerStatus::kRunning) {
    return ServiceWorkerExternalRequestResult::kWorkerNotRunning;
  }
  if (!version->requests.erase(request_uuid)) {
    return ServiceWorkerExternalRequestResult::kBadRequestId;
  }
  version->last_activity = base::TimeTicks::Now();
  ScheduleIdleCheck(version_id);
  return ServiceWorkerExternalRequestResult::kOk;
}

// Compares only the origin of the key. Two running versions of that origin with 2 and 1 open
// requests give 3; versions in other running states add nothing.
size_t ServiceWorkerContext::CountExternalRequestsForTest(
    const blink::StorageKey& key) const {
  size_t count = 0;
  for (const auto& [id, version] : versions_) {
    if (version->info.running_status == EmbeddedWorkerStatus::kRunning &&
        SameOrigin(version->info.scope, key.origin())) {
      count += version->requests.size();
    }
  }
  return count;
}

// Starts the active version registered for exactly this scope. The lookup happens in a posted
// task, so it sees the registrations as they are then and neither callback runs inside this call.
// If the context is gone by that time, neither runs at all.
void ServiceWorkerContext::StartWorkerForScope(
    const GURL& scope,
    const blink::StorageKey& key,
    StartWorkerCallback info_callback,
    StatusCodeCallback failure_callback) {
  PostTask(base::BindOnce(
      [](base::WeakPtr<ServiceWorkerContext> self, GURL scope,
         url::Origin origin, StartWorkerCallback info_callback,
         StatusCodeCallback failure_callback) {
        if (!self) {
          return;
        }
        Registration* registration = self->FindRegistration(scope);
        // A registration whose first version is still installing or waiting has no active one and
        // counts as not found, as does a key of another origin.
        if (!registration || registration->active_version_id < 0 ||
            !SameOrigin(scope, origin)) {
          std::move(failure_callback)
              .Run(ServiceWorkerStatusCode::kErrorNotFound);
          return;
        }
        const int64_t version_id = registration->active_version_id;
        self->StartVersion(
            version_id,
            base::BindOnce(
                [](base::WeakPtr<ServiceWorkerContext> self, int64_t version_id,
                   StartWorkerCallback info_callback,
                   StatusCodeCallback failure_callback, bool started) {
                  // Looked up again because the version may have been erased between the start and
                  // this callback; that is reported as a failed start.
                  const Version* version =
                      self ? self->FindVersion(version_id) : nullptr;
                  if (!started || !version) {
                    std::move(failure_callback)
                        .Run(ServiceWorkerStatusCode::kErrorStartWorkerFailed);
                    return;
                  }
                  // The worker's thread is the renderer's first one.
                  std::move(info_callback)
                      .Run(version_id, version->info.process_id, 1);
                },
                self, version_id, std::move(info_callback),
                std::move(failure_callback)));
      },
      weak_factory_.GetWeakPtr(), scope, key.origin(), std::move(info_callback),
      std::move(failure_callback)));
}

// Stops whatever isn't stopped, including workers still starting, which stop once they have
// started. The callback runs when the last of them is done.
void ServiceWorkerContext::StopAllServiceWorkers(base::OnceClosure callback) {
  // The ids are collected first because a stop can erase versions and so disturb a walk over
  // versions_.
  std::vector<int64_t> live;
  for (const auto& [id, version] : versions_) {
    if (version->info.running_status != EmbeddedWorkerStatus::kStopped) {
      live.push_back(id);
    }
  }
  // One for each version, one for this call's own end, which is posted.
  base::RepeatingClosure one_done =
      base::BarrierClosure(live.size() + 1, std::move(callback));
  for (int64_t id : live) {
    StopVersion(id, one_done);
  }
  PostTask(one_done);
}

// static
bool ServiceWorkerContext::IsRegistrationAllowed(const GURL& scope,
                                                 const GURL& script_url) {
  if (!scope.is_valid() || !script_url.is_valid()) {
    return false;
  }
  const std::string& scheme = script_url.scheme();
  const std::vector<std::string>& added = url::GetServiceWorkerSchemes();
  // Beyond http and https, only schemes added to the service-worker list are accepted.
  if (scheme != "http" && scheme != "https" &&
      std::find(added.begin(), added.end(), scheme) == added.end()) {
    return false;
  }
  if (!SameOrigin(scope, url::Origin::Create(script_url))) {
    return false;
  }
  // A script controls only its own folder and what is below it. For "/app/sw.js" the folder is
  // "/app/", so the scope "/app/page" is allowed, while "/app" and "/other/" are not. A script at
  // "/sw.js" gives "/", which allows every path of the origin.
  const std::string& script_path = script_url.path();
  const std::string folder = script_path.substr(0, script_path.rfind('/') + 1);
  return scope.path().starts_with(folder);
}

// The two callbacks mark different moments: the first tells that the script has run and the
// install begins, the optional second that the install event has ended and the version was
// activated, or that it failed. For a refused URL both get kErrorSecurity.
void ServiceWorkerContext::RegisterServiceWorker(const GURL& scope,
                                                 const GURL& script_url,
                                                 const std::string& source,
                                                 RegisterCallback callback,
                                                 RegisterCallback installed) {
  if (!IsRegistrationAllowed(scope, script_url)) {
    PostTask(base::BindOnce(std::move(callback),
                            ServiceWorkerStatusCode::kErrorSecurity, -1));
    if (installed) {
      PostTask(base::BindOnce(std::move(installed),
                              ServiceWorkerStatusCode::kErrorSecurity, -1));
    }
    return;
  }
  // Asks for OnRegistrationCompleted; an update goes through the same steps without that
  // notification.
  Install(scope, script_url, source, /*notify_completed=*/true,
          std::move(callback), std::move(installed));
}

// Keeps the script URL of the newest version and offers only new source for it. Without a
// registration, or with one that has no usable version, it answers kErrorNotFound.
void ServiceWorkerContext::UpdateServiceWorker(const GURL& scope,
                                               const std::string& source,
                                               RegisterCallback callback) {
  Registration* registration = FindRegistration(scope);
  const Version* newest = registration ? NewestVersion(*registration) : nullptr;
  if (!newest) {
    PostTask(base::BindOnce(std::move(callback),
                            ServiceWorkerStatusCode::kErrorNotFound, -1));
    return;
  }
  Install(scope, newest->info.script_url, source, /*notify_completed=*/false,
          std::move(callback), {});
}

// Shared by registering and updating. It makes a version, runs its script, puts it in the
// installing place and sends the install event; OnInstalled continues from there.
void ServiceWorkerContext::Install(const GURL& scope,
                                   const GURL& script_url,
                                   const std::string& source,
                                   bool notify_completed,
                                   RegisterCallback callback,
                                   RegisterCallback installed) {
  Registration* registration = FindRegistration(scope);
  if (registration) {
    const Version* newest = NewestVersion(*registration);
    // The same bytes of the same script: nothing to update.
    if (newest && newest->info.script_url == script_url &&
        newest->source == source) {
      // Answers with the existing registration's id and creates no version, so registering the
      // same script again doesn't reinstall it.
      PostTask(base::BindOnce(std::move(callback), ServiceWorkerStatusCode::kOk,
                              registration->id));
      if (installed) {
        PostTask(base::BindOnce(std::move(installed),
                                ServiceWorkerStatusCode::kOk,
                                registration->id));
      }
      if (notify_completed) {
        for (ServiceWorkerContextObserver& observer : observers_) {
          observer.OnRegistrationCompleted(scope);
        }
      }
      return;
    }
  } else {
    // The registration exists before its script has run. If that first start fails, the callback
    // below removes it again.
    auto made = std::make_unique<Registration>();
    made->id = next_registration_id_++;
    made->scope = scope;
    registration = made.get();
    registrations_[scope.spec()] = std::move(made);
  }
  // The new version is in versions_ but not yet in a place of the registration, so NewestVersion
  // still returns the older one until the script has run.
  auto version = std::make_unique<Version>();
  const int64_t version_id = next_version_id_++;
  version->info.version_id = version_id;
  version->info.registration_id = registration->id;
  version->info.script_url = script_url;
  version->info.scope = scope;
  version->source = source;
  version->agent = MakeAgent(version->info);
  versions_[version_id] = std::move(version);
  // The script runs first; a script that throws installs nothing.
  StartVersion(
      version_id,
      base::BindOnce(
          [](base::WeakPtr<ServiceWorkerContext> self, GURL scope,
             int64_t version_id, bool notify_completed,
             RegisterCallback callback, RegisterCallback installed,
             bool started) {
            // With the context gone, both callbacks are dropped without being run.
            if (!self) {
              return;
            }
            Registration* registration = self->FindRegistration(scope);
            Version* version = self->FindVersion(version_id);
            // Besides a failed start, this covers an unregistration that came while the script was
            // starting: the version is then redundant or already erased.
            if (!started || !registration || !version ||
                version->info.status ==
                    ServiceWorkerVersionStatus::kRedundant) {
              self->MakeRedundant(version_id);
              // An update that fails leaves the older version in its place, so the registration is
              // cleared only when nothing usable remains.
              if (registration && !self->NewestVersion(*registration)) {
                self->ClearRegistration(scope.spec());
              }
              std::move(callback).Run(
                  ServiceWorkerStatusCode::kErrorStartWorkerFailed, -1);
              if (installed) {
                std::move(installed).Run(
                    ServiceWorkerStatusCode::kErrorStartWorkerFailed, -1);
              }
              return;
            }
            // The place is taken before the older version becomes redundant. When the older one's
            // install event ends, OnInstalled sees another id there and reports that install as
            // failed.
            const int64_t replaced = registration->installing_version_id;
            registration->installing_version_id = version_id;
            if (replaced >= 0) {
              self->MakeRedundant(replaced);
            }
            self->SetStatus(self->FindVersion(version_id),
                            ServiceWorkerVersionStatus::kInstalling);
            std::move(callback).Run(ServiceWorkerStatusCode::kOk,
                                    registration->id);
            // The callback just run may have destroyed the context.
            if (!self) {
              return;
            }
            for (ServiceWorkerContextObserver& observer : self->observers_) {
              observer.OnRegistrationUpdateFound(scope);
            }
            // The install event's outcome decides the rest: OnInstalled gets false when the worker
            // reports failure, doesn't answer in time or can't be reached.
            ServiceWorkerEvent event;
            event.type = ServiceWorkerEvent::Type::kInstall;
            self->Dispatch(
                version_id, std::move(event),
                base::BindOnce(&ServiceWorkerContext::OnInstalled, self, scope,
                               version_id, notify_completed,
                               std::move(installed)));
          },
          weak_factory_.GetWeakPtr(), scope, version_id, notify_completed,
          std::move(callback), std::move(installed)));
}

// Ends an install. On success the version moves to waiting, is stored and is activated straight
// away; on failure it becomes redundant.
void ServiceWorkerContext::OnInstalled(GURL scope,
                                       int64_t version_id,
                                       bool notify_completed,
                                       RegisterCallback installed,
                                       bool ok) {
  Registration* registration = FindRegistration(scope);
  Version* version = FindVersion(version_id);
  if (!registration || !version ||
      registration->installing_version_id != version_id) {
    // Replaced or removed while it installed.
    if (installed) {
      std::move(installed).Run(ServiceWorkerStatusCode::kErrorFailed, -1);
    }
    return;
  }
  if (!ok) {
    // Emptied first, so the registration no longer points at a version that MakeRedundant may
    // erase.
    registration->installing_version_id = -1;
    MakeRedundant(version_id);
    // Observers told of the redundant version may have removed the registration, so the old
    // pointer can't be used.
    registration = FindRegistration(scope);
    // An earlier waiting or active version keeps the registration alive after a failed update.
    if (registration && !NewestVersion(*registration)) {
      ClearRegistration(scope.spec());
    }
    if (installed) {
      std::move(installed).Run(ServiceWorkerStatusCode::kErrorFailed, -1);
    }
    return;
  }
  // The new version takes the waiting place before the old one is made redundant, so observers
  // already find the new one there.
  const int64_t old_waiting = registration->waiting_version_id;
  registration->installing_version_id = -1;
  registration->waiting_version_id = version_id;
  if (old_waiting >= 0) {
    MakeRedundant(old_waiting);
  }
  SetStatus(FindVersion(version_id), ServiceWorkerVersionStatus::kInstalled);
  registration = FindRegistration(scope);
  if (!registration) {
    return;
  }
  // Stored while the version is in the waiting place, because that is the one StoreRegistration
  // prefers. A restart from here on loads the new script.
  StoreRegistration(*registration);
  if (notify_completed) {
    for (ServiceWorkerContextObserver& observer : observers_) {
      observer.OnRegistrationCompleted(scope);
    }
  }
  // An observer may have unregistered the scope or put another version in the waiting place; only
  // the version this install brought may be activated here.
  registration = FindRegistration(scope);
  if (!registration || registration->waiting_version_id != version_id) {
    return;
  }
  // Copied because activating runs observers, after which the registration may be gone.
  const int64_t registration_id = registration->id;
  Activate(registration);
  if (installed) {
    std::move(installed).Run(ServiceWorkerStatusCode::kOk, registration_id);
  }
}

// Removes the registration only when the key has the scope's origin. The observers hear of the
// deletion during this call, the caller's callback in a later task.
void ServiceWorkerContext::UnregisterServiceWorker(
    const GURL& scope,
    const blink::StorageKey& key,
    base::OnceCallback<void(bool)> callback) {
  const bool found = FindRegistration(scope) && SameOrigin(scope, key.origin());
  if (found) {
    ClearRegistration(scope.spec());
  }
  PostTask(base::BindOnce(std::move(callback), found));
}

// True means that the message was accepted, not that the worker handled it: the start and the
// event can still fail, and that outcome is discarded. The event's type is overwritten here
// whatever the caller put in it.
bool ServiceWorkerContext::DispatchMessageEvent(int64_t version_id,
                                                ServiceWorkerEvent event) {
  const Version* version = FindVersion(version_id);
  if (!version ||
      version->info.status == ServiceWorkerVersionStatus::kRedundant) {
    return false;
  }
  event.type = ServiceWorkerEvent::Type::kMessage;
  Dispatch(version_id, std::move(event), base::DoNothing());
  return true;
}

// Starts the worker if needed, sends it the event and gives done the result. A failed start gives
// false.
void ServiceWorkerContext::Dispatch(int64_t version_id,
                                    ServiceWorkerEvent event,
                                    base::OnceCallback<void(bool)> done) {
  StartVersion(
      version_id,
      base::BindOnce(
          [](base::WeakPtr<ServiceWorkerContext> self, int64_t version_id,
             ServiceWorkerEvent event, base::OnceCallback<void(bool)> done,
             bool started) {
            Version* version = self ? self->FindVersion(version_id) : nullptr;
            // Checked again because a start answer may come in a posted task, and the worker can
            // have begun to stop in between.
            if (!started || !version || !self->host_ ||
                version->info.running_status !=
                    EmbeddedWorkerStatus::kRunning) {
              std::move(done).Run(false);
              return;
            }
            // Counted before the idle check is scheduled, so that call cancels the pending check
            // and sets no new one while the event runs.
            ++version->pending_events;
            version->last_activity = base::TimeTicks::Now();
            self->ScheduleIdleCheck(version_id);
            // The event ends with the worker's answer or, when that takes
            // longer than a request may, as failed.
            struct Ending {
              base::OnceCallback<void(bool)> done;
              uint64_t run = 0;
            };
            // Shared by the timeout task and the host's answer. Whichever runs first uses up done;
            // the other finds it empty and returns, so the timer needs no cancelling.
            auto ending = std::make_shared<Ending>();
            ending->done = std::move(done);
            // Remembers the run the event belongs to. If the worker stops in run 1 and is started
            // again, a late end from run 1 must not lower the count of run 2, which would let that
            // run be stopped with an event open.
            ending->run = version->run;
            auto end = base::BindRepeating(
                [](base::WeakPtr<ServiceWorkerContext> self, int64_t version_id,
                   std::shared_ptr<Ending> ending, bool ok) {
                  if (!ending->done) {
                    return;
                  }
                  Version* version =
                      self ? self->FindVersion(version_id) : nullptr;
                  // Events of an earlier run were dropped when it stopped.
                  if (version && version->run == ending->run) {
                    version->pending_events =
                        std::max(0, version->pending_events - 1);
                    version->last_activity = base::TimeTicks::Now();
                    self->ScheduleIdleCheck(version_id);
                  }
                  std::move(ending->done).Run(ok);
                },
                self, version_id, ending);
            // The timer is set before the event is handed over, so an event that the worker never
            // answers still ends, as failed.
            base::SequencedTaskRunner::GetCurrentDefault()->PostDelayedTask(
                FROM_HERE, base::BindOnce(end, false), self->request_timeout_);
            self->host_->DispatchEvent(version_id, std::move(event),
                                       base::BindOnce(end));
          },
          weak_factory_.GetWeakPtr(), version_id, std::move(event),
          std::move(done)));
}

// Returns a copy, which doesn't follow later changes. Empty places are given as -1.
std::optional<ServiceWorkerRegistrationInfo>
ServiceWorkerContext::GetRegistrationInfo(const GURL& scope) const {
  auto found = registrations_.find(scope.spec());
  if (found == registrations_.end()) {
    return std::nullopt;
  }
  const Registration& registration = *found->second;
  return ServiceWorkerRegistrationInfo{
      registration.id, registration.scope, registration.installing_version_id,
      registration.waiting_version_id, registration.active_version_id};
}

// Looks at installing, then waiting, then active, and skips what is gone or redundant. With
// installing -1, waiting 7 and active 4 it returns version 7.
const ServiceWorkerContext::Version* ServiceWorkerContext::NewestVersion(
    const Registration& registration) const {
  for (int64_t id :
       {registration.installing_version_id, registration.waiting_version_id,
        registration.active_version_id}) {
    const Version* version = id >= 0 ? FindVersion(id) : nullptr;
    if (version &&
        version->info.status != ServiceWorkerVersionStatus::kRedundant) {
      return version;
    }
  }
  return nullptr;
}

// Takes the registration and its stored row away, then makes its versions redundant. Workers still
// running are asked to stop, so they may outlast this call.
void ServiceWorkerContext::ClearRegistration(const std::string& spec) {
  auto found = registrations_.find(spec);
  if (found == registrations_.end()) {
    return;
  }
  // Taken out of the map before observers are told, so they find the scope free and may register
  // it anew.
  std::unique_ptr<Registration> registration = std::move(found->second);
  registrations_.erase(found);
  DeleteStoredRegistration(registration->scope);
  std::vector<int64_t> versions;
  for (const auto& [id, version] : versions_) {
    // Matched by registration id rather than by the three places, so that a version whose script
    // is still starting is caught too. The ids are gathered first because MakeRedundant erases
    // from versions_.
    if (version->info.registration_id == registration->id) {
      versions.push_back(id);
    }
  }
  for (int64_t id : versions) {
    MakeRedundant(id);
  }
  const GURL scope = registration->scope;
  for (ServiceWorkerContextObserver& observer : observers_) {
    observer.OnRegistrationDeleted(scope);
  }
}

std::vector<GURL> ServiceWorkerContext::GetRegistrationScopes() const {
  std::vector<GURL> scopes;
  for (const auto& [spec, registration] : registrations_) {
    scopes.push_back(registration->scope);
  }
  return scopes;
}

// Gives -1 both for an unknown scope and for a registration that has no active version yet.
int64_t ServiceWorkerContext::GetActiveVersionId(const GURL& scope) const {
  auto found = registrations_.find(scope.spec());
  return found == registrations_.end() ? -1 : found->second->active_version_id;
}

// Without an origin it deletes all registrations; an opaque origin matches none. The done callback
// tells that the registrations are gone, not that their workers have stopped.
void ServiceWorkerContext::DeleteForOrigin(
    const std::optional<url::Origin>& origin,
    base::OnceClosure done) {
  // The keys are copied because ClearRegistration erases from the map being walked.
  std::vector<std::string> gone;
  for (const auto& [spec, registration] : registrations_) {
    if (!origin || SameOrigin(registration->scope, *origin)) {
      gone.push_back(spec);
    }
  }
  for (const std::string& spec : gone) {
    ClearRegistration(spec);
  }
  PostTask(std::move(done));
}

void ServiceWorkerContext::ReportConsoleMessage(int64_t version_id,
                                                const ConsoleMessage& message) {
  Version* version = FindVersion(version_id);
  if (!version) {
    return;
  }
  // A copy, so it stays valid if an observer causes the version to be erased.
  const GURL scope = version->info.scope;
  for (ServiceWorkerContextObserver& observer : observers_) {
    observer.OnReportConsoleMessage(version_id, scope, message);
  }
}

// Completes a start, run or stop whose process went away, without waiting for the host's answer.
void ServiceWorkerContext::OnWorkerProcessGone(int64_t version_id) {
  Version* version = FindVersion(version_id);
  if (!version ||
      version->info.running_status == EmbeddedWorkerStatus::kStopped) {
    return;
  }
  // What waited for the start hears it failed; the stop is done.
  std::vector<base::OnceCallback<void(bool)>> starts =
      std::move(version->start_callbacks);
  // This may erase a redundant version, which is why the start callbacks were moved out before it.
  OnVersionStopped(version_id);
  for (auto& start : starts) {
    std::move(start).Run(false);
  }
}

// Requests already recorded keep their expiry and posted checks their delay, but a check compares
// with the new idle limit when it runs.
void ServiceWorkerContext::SetTimeoutsForTesting(base::TimeDelta idle,
                                                 base::TimeDelta request) {
  idle_timeout_ = idle;
  request_timeout_ = request;
}

// Does nothing when the status is unchanged, so observers hear only of real changes. They may
// erase the version, so the caller's pointer can be stale afterwards.
void ServiceWorkerContext::SetStatus(Version* version,
                                     ServiceWorkerVersionStatus status) {
  if (version->info.status == status) {
    return;
  }
  version->info.status = status;
  // Copied for the loop, which must not read from a version that an observer may have erased.
  const int64_t version_id = version->info.version_id;
  const GURL scope = version->info.scope;
  for (ServiceWorkerContextObserver& observer : observers_) {
    observer.OnVersionStateChanged(version_id, scope, status);
  }
}

// Brings the version to running and then runs done with true, or with false if that can't be done.
// What happens depends on the running state: a running worker answers in a later task, a starting
// one gains another waiter, a stopping one is started again after its stop.
void ServiceWorkerContext::StartVersion(int64_t version_id,
                                        base::OnceCallback<void(bool)> done) {
  Version* version = FindVersion(version_id);
  if (!version ||
      version->info.status == ServiceWorkerVersionStatus::kRedundant) {
    PostTask(base::BindOnce(std::move(done), false));
    return;
  }
  switch (version->info.running_status) {
    case EmbeddedWorkerStatus::kRunning:
      // Asking for a running worker counts as activity and pushes its idle deadline back.
      version->last_activity = base::TimeTicks::Now();
      ScheduleIdleCheck(version_id);
      PostTask(base::BindOnce(std::move(done), true));
      return;
    case EmbeddedWorkerStatus::kStarting:
      version->start_callbacks.push_back(std::move(done));
      return;
    case EmbeddedWorkerStatus::kStopping:
      // Started again once stopped.
      version->stop_callbacks.push_back(base::BindOnce(
          [](base::WeakPtr<ServiceWorkerContext> self, int64_t version_id,
             base::OnceCallback<void(bool)> done) {
            if (self) {
              self->StartVersion(version_id, std::move(done));
            }
          },
          weak_factory_.GetWeakPtr(), version_id, std::move(done)));
      return;
    case EmbeddedWorkerStatus::kStopped:
      break;
  }
  if (!host_) {
    PostTask(base::BindOnce(std::move(done), false));
    return;
  }
  // Queued and marked as starting before the observers and the host are called, so a second start
  // from within them joins this one.
  version->start_callbacks.push_back(std::move(done));
  version->info.running_status = EmbeddedWorkerStatus::kStarting;
  // Tells this run from earlier ones, so events left over from those can't change its pending
  // count.
  ++version->run;
  for (ServiceWorkerContextObserver& observer : observers_) {
    observer.OnVersionStartingRunning(version_id);
  }
  host_->StartWorker(version->info,
                     base::BindOnce(&ServiceWorkerContext::OnVersionStarted,
                                    weak_factory_.GetWeakPtr(), version_id));
}

// Takes the host's answer to StartWorker.
void ServiceWorkerContext::OnVersionStarted(int64_t version_id,
                                            bool started,
                                            int process_id) {
  Version* version = FindVersion(version_id);
  // An answer is ignored when the version no longer waits for it, for instance after
  // OnWorkerProcessGone has already ended the start.
  if (!version ||
      version->info.running_status != EmbeddedWorkerStatus::kStarting) {
    return;
  }
  // Moved out first because a failed start goes through OnVersionStopped, which can erase the
  // version.
  std::vector<base::OnceCallback<void(bool)>> starts =
      std::move(version->start_callbacks);
  if (!started) {
    OnVersionStopped(version_id);
  } else {
    version->info.running_status = EmbeddedWorkerStatus::kRunning;
    version->info.process_id = process_id;
    version->last_activity = base::TimeTicks::Now();
    ServiceWorkerRunningInfo running{version->info.script_url,
                                     version->info.scope, process_id};
    // Filled only while the worker runs: a stop removes the entry as soon as it begins.
    running_infos_[version_id] = running;
    version->agent->WorkerStarted();
    for (ServiceWorkerContextObserver& observer : observers_) {
      observer.OnVersionStartedRunning(version_id, running);
    }
    ScheduleIdleCheck(version_id);
  }
  // Run in the order they were added. A stop asked for during the start is one of these callbacks,
  // so events that waited before it are handed to the host first.
  for (auto& start : starts) {
    std::move(start).Run(started);
  }
}

// Runs done once the version is stopped; for an unknown or already stopped version that is a
// posted task.
void ServiceWorkerContext::StopVersion(int64_t version_id,
                                       base::OnceClosure done) {
  Version* version = FindVersion(version_id);
  if (!version ||
      version->info.running_status == EmbeddedWorkerStatus::kStopped) {
    PostTask(std::move(done));
    return;
  }
  // Queued before the state is looked at, so several callers share one stop and the host is asked
  // only once.
  version->stop_callbacks.push_back(std::move(done));
  if (version->info.running_status == EmbeddedWorkerStatus::kStopping) {
    return;
  }
  if (version->info.running_status == EmbeddedWorkerStatus::kStarting) {
    // Stopped once it has started.
    version->start_callbacks.push_back(base::BindOnce(
        [](base::WeakPtr<ServiceWorkerContext> self, int64_t version_id, bool) {
          // After a failed start there is nothing left to stop, since OnVersionStopped has already
          // run the stop callbacks. DoNothing is enough here because the caller's own callback is
          // already queued.
          if (self && self->IsLiveRunningServiceWorker(version_id)) {
            self->StopVersion(version_id, base::DoNothing());
          }
        },
        weak_factory_.GetWeakPtr(), version_id));
    return;
  }
  version->info.running_status = EmbeddedWorkerStatus::kStopping;
  running_infos_.erase(version_id);
  for (ServiceWorkerContextObserver& observer : observers_) {
    observer.OnVersionStoppingRunning(version_id);
  }
  // With no host to answer, the stop is completed by a posted task, so it is still not finished
  // inside this call.
  if (!host_) {
    PostTask(base::BindOnce(&ServiceWorkerContext::OnVersionStopped,
                            weak_factory_.GetWeakPtr(), version_id));
    return;
  }
  host_->StopWorker(version_id,
                    base::BindOnce(&ServiceWorkerContext::OnVersionStopped,
                                   weak_factory_.GetWeakPtr(), version_id));
}

// Reached from the host's answer to a stop, a failed start or a lost process. The check for
// kStopped makes a second report of the same stop do nothing.
void ServiceWorkerContext::OnVersionStopped(int64_t version_id) {
  Version* version = FindVersion(version_id);
  if (!version ||
      version->info.running_status == EmbeddedWorkerStatus::kStopped) {
    return;
  }
  version->info.running_status = EmbeddedWorkerStatus::kStopped;
  version->info.process_id = -1;
  // Requests and events belong to one run and don't carry over to the next. The new idle
  // generation makes a check posted for this run do nothing.
  version->requests.clear();
  version->pending_events = 0;
  ++version->idle_generation;
  running_infos_.erase(version_id);
  // Moved out because the version may be erased before they run.
  std::vector<base::OnceClosure> stops = std::move(version->stop_callbacks);
  version->agent->WorkerStopped();
  version = FindVersion(version_id);
  if (!version) {
    return;
  }
  for (ServiceWorkerContextObserver& observer : observers_) {
    observer.OnVersionStoppedRunning(version_id);
  }
  // A redundant version is no longer live once it stopped.
  version = FindVersion(version_id);
  if (version &&
      version->info.status == ServiceWorkerVersionStatus::kRedundant) {
    versions_.erase(version_id);
  }
  // Run last, so a start that waited for this stop finds a redundant version already erased and
  // gets false instead of reviving it.
  for (base::OnceClosure& stop : stops) {
    std::move(stop).Run();
  }
}

// Moves the waiting version to the active place: with waiting 5 and active 3, it leaves active 5
// and waiting -1 and makes 3 redundant. It doesn't wait for the old version's work to end.
void ServiceWorkerContext::Activate(Registration* registration) {
  const int64_t version_id = registration->waiting_version_id;
  const int64_t old_id = registration->active_version_id;
  if (version_id < 0) {
    return;
  }
  // Both places are set before MakeRedundant runs observers. The registration pointer isn't used
  // after that, since they may have removed it.
  registration->active_version_id = version_id;
  registration->waiting_version_id = -1;
  if (old_id >= 0 && old_id != version_id) {
    MakeRedundant(old_id);
  }
  Version* version = FindVersion(version_id);
  if (!version) {
    return;
  }
  SetStatus(version, ServiceWorkerVersionStatus::kActivating);
  ServiceWorkerEvent event;
  event.type = ServiceWorkerEvent::Type::kActivate;
  // The outcome of the activate event changes nothing: it activates.
  Dispatch(
      version_id, std::move(event),
      base::BindOnce(
          [](base::WeakPtr<ServiceWorkerContext> self, int64_t version_id,
             bool) {
            Version* version = self ? self->FindVersion(version_id) : nullptr;
            // A version that became redundant while its activate event ran must stay so.
            if (version && version->info.status ==
                               ServiceWorkerVersionStatus::kActivating) {
              self->SetStatus(version, ServiceWorkerVersionStatus::kActivated);
            }
          },
          weak_factory_.GetWeakPtr(), version_id));
}

// Makes the developer-tools target of a version. The callback holds a weak pointer and an id
// rather than the version, so the agent may outlive both the version and the context.
scoped_refptr<DevToolsAgentHost> ServiceWorkerContext::MakeAgent(
    const ServiceWorkerVersionInfo& info) {
  return DevToolsAgentHost::CreateForWorker(
      DevToolsAgentHost::kTypeServiceWorker, info.script_url,
      base::BindRepeating(
          [](base::WeakPtr<ServiceWorkerContext> self, int64_t version_id,
             mojo::ScopedMessagePipeHandle pipe) {
            const Version* version =
                self ? self->FindVersion(version_id) : nullptr;
            // Attaching starts nothing: a stopped worker waits for its
            // next start.
            if (!version || !self->host_ ||
                (version->info.running_status !=
                     EmbeddedWorkerStatus::kStarting &&
                 version->info.running_status !=
                     EmbeddedWorkerStatus::kRunning)) {
              return false;
            }
            self->host_->GetRemoteInterface(
                version_id, blink::kDevToolsSessionInterfaceName,
                std::move(pipe));
            return true;
          },
          weak_factory_.GetWeakPtr(), info.version_id));
}

// Doesn't touch the registration's places: callers empty or refill the place first, so that none
// names a version that may be erased here.
void ServiceWorkerContext::MakeRedundant(int64_t version_id) {
  Version* version = FindVersion(version_id);
  if (!version ||
      version->info.status == ServiceWorkerVersionStatus::kRedundant) {
    return;
  }
  SetStatus(version, ServiceWorkerVersionStatus::kRedundant);
  const GURL scope = version->info.scope;
  for (ServiceWorkerContextObserver& observer : observers_) {
    observer.OnVersionRedundant(version_id, scope);
  }
  version = FindVersion(version_id);
  if (!version) {
    return;
  }
  // A stopped version is erased now because no stop will follow to do it. Otherwise
  // OnVersionStopped erases it when the worker has ended.
  if (version->info.running_status == EmbeddedWorkerStatus::kStopped) {
    versions_.erase(version_id);
  } else {
    StopVersion(version_id, base::DoNothing());
  }
}

// Sets the one idle check that counts for a running worker, replacing an earlier one. Call it
// after each change to the activity time, the requests or the pending events.
void ServiceWorkerContext::ScheduleIdleCheck(int64_t version_id) {
  Version* version = FindVersion(version_id);
  if (!version ||
      version->info.running_status != EmbeddedWorkerStatus::kRunning) {
    return;
  }
  // Raised before the early returns below, so an older check is cancelled even when no new one is
  // set.
  const uint64_t generation = ++version->idle_generation;
  if (version->pending_events > 0) {
    // Checked again when the events finish.
    return;
  }
  // The check is due at the later of the idle limit and the last request expiry. With activity at
  // second 100, an idle limit of 30 seconds and a request expiring at second 400, it runs at 400,
  // not at 130.
  base::TimeTicks deadline = version->last_activity + idle_timeout_;
  for (const auto& [id, expiry] : version->requests) {
    if (!expiry) {
      // Held until the request finishes.
      return;
    }
    deadline = std::max(deadline, *expiry);
  }
  // The delay is cut off at zero for a deadline that has already passed, which gives a check in
  // the next task rather than a negative delay.
  base::SequencedTaskRunner::GetCurrentDefault()->PostDelayedTask(
      FROM_HERE,
      base::BindOnce(
          [](base::WeakPtr<ServiceWorkerContext> self, int64_t version_id,
             uint64_t generation) {
            if (!self) {
              return;
            }
            Version* version = self->FindVersion(version_id);
            if (version && version->idle_generation == generation) {
              self->CheckIdle(version_id);
            }
          },
          weak_factory_.GetWeakPtr(), version_id, generation),
      std::max(base::TimeDelta(), deadline - base::TimeTicks::Now()));
}

// Stops the worker if nothing has kept it busy. Pending events need no test here, because
// dispatching one raises the generation and so cancels the check that would call this.
void ServiceWorkerContext::CheckIdle(int64_t version_id) {
  Version* version = FindVersion(version_id);
  if (!version ||
      version->info.running_status != EmbeddedWorkerStatus::kRunning) {
    return;
  }
  const base::TimeTicks now = base::TimeTicks::Now();
  // Requests past their timeout end.
  for (auto it = version->requests.begin(); it != version->requests.end();) {
    // A request whose expiry is exactly now has ended; one without an expiry is kept.
    it = it->second && *it->second <= now ? version->requests.erase(it)
                                          : std::next(it);
  }
  if (version->requests.empty() &&
      now >= version->last_activity + idle_timeout_) {
    StopVersion(version_id, base::DoNothing());
    return;
  }
  // Something still holds the worker, such as a request that hasn't expired, so a new deadline is
  // worked out from what is left.
  ScheduleIdleCheck(version_id);
}

// On failure db_ is left null and the context goes on in memory; loading, storing and deleting
// test for that and do nothing.
void ServiceWorkerContext::OpenDatabase() {
  const base::FilePath file = path_.AppendASCII(kDatabaseName);
  // The conditions run in order and stop at the first failure: directory, file, table.
  // SQLITE_OPEN_NOMUTEX turns off the connection's own locking, so it must not be used from two
  // threads at once.
  if (!base::CreateDirectory(path_) ||
      sqlite3_open_v2(
          file.value().c_str(), &db_,
          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
          nullptr) != SQLITE_OK ||
      sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    LOG(ERROR) << "Cannot open the service-worker registrations at "
               << file.value();
    // SQLite can hand back a connection even when opening fails, and it has to be closed all the
    // same.
    if (db_) {
      sqlite3_close_v2(db_);
      db_ = nullptr;
    }
  }
}

// Restores each stored script as an active version, without starting it and without install or
// activate events.
void ServiceWorkerContext::LoadRegistrations() {
  if (!db_) {
    return;
  }
  SqlStatement select(db_,
                      "SELECT scope, script_url, source FROM registrations");
  while (select.valid() && select.Step()) {
    const GURL scope(select.ColumnBytes(0));
    const GURL script_url(select.ColumnBytes(1));
    // A row whose URLs no longer parse is skipped but stays in the table.
    if (!scope.is_valid() || !script_url.is_valid()) {
      continue;
    }
    auto registration = std::make_unique<Registration>();
    // Ids are given afresh on each load and are not stored, so they can't be kept from one session
    // to the next.
    registration->id = next_registration_id_++;
    registration->scope = scope;
    auto version = std::make_unique<Version>();
    const int64_t version_id = next_version_id_++;
    version->info.version_id = version_id;
    version->info.registration_id = registration->id;
    version->info.script_url = script_url;
    version->info.scope = scope;
    // Set directly rather than through SetStatus, since loading is not a change that observers are
    // told of.
    version->info.status = ServiceWorkerVersionStatus::kActivated;
    version->source = select.ColumnBytes(2);
    version->agent = MakeAgent(version->info);
    registration->active_version_id = version_id;
    versions_[version_id] = std::move(version);
    registrations_[scope.spec()] = std::move(registration);
  }
}

// Writes the row for the scope, replacing an earlier script. Called between install and
// activation, it stores the waiting version; with none waiting it takes the active one.
void ServiceWorkerContext::StoreRegistration(const Registration& registration) {
  if (!db_) {
    return;
  }
  // The installed version is the one kept: it becomes active next.
  const Version* newest = FindVersion(registration.waiting_version_id >= 0
                                          ? registration.waiting_version_id
                                          : registration.active_version_id);
  if (!newest) {
    return;
  }
  SqlStatement insert(db_,
                      "INSERT OR REPLACE INTO registrations (scope, "
                      "script_url, source) VALUES (?, ?, ?)");
  if (!insert.valid()) {
    return;
  }
  insert.BindBytes(1, registration.scope.spec());
  insert.BindBytes(2, newest->info.script_url.spec());
  insert.BindBytes(3, newest->source);
  // A failed write is only logged: the registration stays in use in memory, but the next load
  // won't find this script.
  if (!insert.Run()) {
    LOG(ERROR) << "Cannot keep the service-worker registration of "
               << registration.scope.spec();
  }
}

void ServiceWorkerContext::DeleteStoredRegistration(const GURL& scope) {
  if (!db_) {
    return;
  }
  SqlStatement remove(db_, "DELETE FROM registrations WHERE scope = ?");
  if (remove.valid()) {
    // The same spec text that StoreRegistration bound as the key, so the row is found by an exact
    // match.
    remove.BindBytes(1, scope.spec());
    remove.Run();
  }
}

}  // namespace content
