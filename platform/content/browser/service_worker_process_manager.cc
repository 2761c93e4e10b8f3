/*
 * Keeps the browser's record of its service workers and talks to the renderer children they run
 * in. A start finds or makes the Process for the scope's origin, connects it, enters a Worker
 * under its version id and sends a message. The child's answers come back through Process::Deliver
 * into OnNotice, which finds the worker by that id and runs the callback stored in its entry.
 * Stops, failed starts and lost children meet in EndWorker, which erases the entry. Workers point
 * at Processes without owning them, so a Process may be replaced only while no entry uses it.
 */
#include "platform/content/browser/service_worker_process_manager.h"

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/no_destructor.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/blink/public/common/associated_interfaces/associated_interface_registry.h"
#include "platform/content/browser/broadcast_channel_hub.h"
#include "platform/content/browser/cache_storage/cache_storage_context.h"
#include "platform/content/browser/render_process_host_impl.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/browser/storage_partition.h"
#include "platform/content/public/common/content_client.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/mojo/core/pipe_core.h"
#include "platform/network/url/origin.h"

namespace content {
namespace {

std::set<ServiceWorkerProcessManager*>& LiveManagers() {
  // Left undestroyed at exit, so that a manager that goes late can still take itself out of the
  // set.
  static base::NoDestructor<std::set<ServiceWorkerProcessManager*>> managers;
  return *managers;
}

void PostTask(base::OnceClosure task) {
  // Answers known at once go through here, so that a callback does not run before the call it was
  // passed to has returned.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(FROM_HERE,
                                                           std::move(task));
}

}  // namespace

// One renderer child serving the workers of one origin, and the two ends
// of its worker channel: a child of its own, or a page's child of the
// worker's site, which goes with its page.
class ServiceWorkerProcessManager::Process
    : public mojom::EmbeddedWorkerChannel {
 public:
  Process(ServiceWorkerProcessManager* manager, BrowserContext* context)
      : manager_(manager),
        owned_(std::make_unique<RenderProcessHostImpl>(context)),
        host_(owned_.get()) {
    host_->AddObserver(manager_);
  }
  Process(ServiceWorkerProcessManager* manager, RenderProcessHostImpl* page)
      : manager_(manager), host_(page) {
    host_->AddObserver(manager_);
  }
  ~Process() override {
    // Taken off before owned_ goes with the members, so that a child of its own does not report to
    // the manager from inside this destructor.
    if (host_) {
      host_->RemoveObserver(manager_);
    }
  }

  // Null once a page's host went.
  RenderProcessHostImpl* host() const { return host_; }
  // Stays true after ForgetHost(), which lets ProcessFor() drop a Process whose page went.
  bool is_pages() const { return !owned_; }
  // The page's host is going: it tells its observers no more.
  void ForgetHost() { host_ = nullptr; }

  // Starts the child when it does not run (a page's child only runs), and
  // attaches to its workers; false when no child can run.
  bool EnsureConnected() {
    if (!host_ || (owned_ ? !host_->Init(nullptr) : !host_->IsReady())) {
      return false;
    }
    // Bound means attached already: further workers of the child share this pair of pipes.
    if (client_.is_bound()) {
      return true;
    }
    mojo::AssociatedInterfaceChannel* channel = host_->GetChannel();
    if (!channel) {
      return false;
    }
    // Messages sent on client_ wait in the pipe until the child takes its end, so the attach below
    // is the first it reads and every start comes after it.
    channel->GetInterface(client_.BindNewPipeAndPassReceiver());
    mojom::EmbeddedWorkerMessage attach;
    attach.notice = mojom::EmbeddedWorkerNotice::kAttach;
    attach.pipe = receiver_.BindNewPipeAndPassRemote().PassPipe();
    client_->Deliver(std::move(attach));
    return true;
  }

  void Send(mojom::EmbeddedWorkerMessage message) {
    if (client_.is_bound()) {
      client_->Deliver(std::move(message));
    }
  }

  // The child ended: the next start connects again.
  void Disconnect() {
    // Both ends are let go, since EnsureConnected() takes a bound client_ as connected and
    // otherwise binds receiver_ anew.
    client_.reset();
    receiver_.reset();
  }

  // mojom::EmbeddedWorkerChannel:
  void Deliver(mojom::EmbeddedWorkerMessage message) override {
    manager_->OnNotice(this, std::move(message));
  }

 private:
  ServiceWorkerProcessManager* const manager_;  // Owns this.
  std::unique_ptr<RenderProcessHostImpl> owned_;
  RenderProcessHostImpl* host_;
  mojo::Remote<mojom::EmbeddedWorkerChannel> client_;
  mojo::Receiver<mojom::EmbeddedWorkerChannel> receiver_{this};
};

ServiceWorkerProcessManager::ServiceWorkerProcessManager(
    BrowserContext* browser_context,
    ServiceWorkerContext* context)
    : browser_context_(browser_context), context_(context) {
  LiveManagers().insert(this);
}

ServiceWorkerProcessManager::~ServiceWorkerProcessManager() {
  // Out of the set first, so that DeliverBroadcast() finds no manager half gone. The workers go
  // before the Processes they point at, and callbacks still stored in them are dropped without
  // being run.
  LiveManagers().erase(this);
  weak_factory_.InvalidateWeakPtrs();
  workers_.clear();
  processes_.clear();
}

ServiceWorkerProcessManager::Process* ServiceWorkerProcessManager::ProcessFor(
    const GURL& scope) {
  // Two scopes on one scheme, host and port, such as /a/ and /b/, serialize to the same origin and
  // share a Process.
  const std::string origin = url::Origin::Create(scope).Serialize();
  std::unique_ptr<Process>& process = processes_[origin];
  // Workers still starting or stopping count too, as their entries stay until EndWorker().
  // Replacing the Process under any of them would leave its pointer dangling.
  const bool in_use =
      process &&
      std::any_of(workers_.begin(), workers_.end(), [&](const auto& entry) {
        return entry.second.process == process.get();
      });
  if (!in_use) {
    // A page's running child of the site takes the workers the site
    // starts next, rather than a child of their own.
    RenderProcessHostImpl* page = RenderProcessHostImpl::FindPageHostOfSite(
        browser_context_,
        RenderProcessHostImpl::SiteOf(browser_context_, scope));
    // The same page found again keeps its Process and the connection made to it.
    if (page && (!process || process->host() != page)) {
      process = std::make_unique<Process>(this, page);
    } else if (!page && process && process->is_pages()) {
      // The page's child no longer serves the site, so a child of its own takes over below. An
      // idle child of its own is kept for the next start instead.
      process.reset();
    }
  }
  if (!process) {
    process = std::make_unique<Process>(this, browser_context_);
    process->host()->set_site(origin);
  }
  return process.get();
}

void ServiceWorkerProcessManager::StartWorker(
    const ServiceWorkerVersionInfo& version,
    base::OnceCallback<void(bool started, int process_id)> done) {
  Process* process = ProcessFor(version.scope);
  // This also fails when a page's host went and its workers are not ended yet: the Process is
  // still in use, but its host is null.
  if (!process->EnsureConnected()) {
    PostTask(base::BindOnce(std::move(done), false, -1));
    return;
  }
  // Entered before the message goes out, because OnNotice() ignores ids it does not find. The
  // reference stays good while other workers come and go, as a map's entries do not move.
  Worker& worker = workers_[version.version_id];
  worker.info = version;
  // Set before BindWorkerChannel(), which hands the info to the browser client.
  worker.info.process_id = process->host()->GetID();
  worker.process = process;
  worker.start_done = std::move(done);
  // The worker's channel of the browser's associated interfaces: made
  // here, so that its requests find the browser's end ready. An end that
  // crosses to the child arrives there as the first side of its pipe, so
  // the browser keeps the second: the two number their interfaces apart.
  mojo::MessagePipe channel_pipe;
  BindWorkerChannel(&worker, std::move(channel_pipe.handle1));
  mojom::EmbeddedWorkerMessage start;
  start.notice = mojom::EmbeddedWorkerNotice::kStart;
  start.pipe = std::move(channel_pipe.handle0);
  start.version_id = version.version_id;
  start.first = version.scope.spec();
  start.second = version.script_url.spec();
  start.third = context_->GetScriptSource(version.version_id);
  process->Send(std::move(start));
}

void ServiceWorkerProcessManager::StopWorker(int64_t version_id,
                                             base::OnceClosure done) {
  auto found = workers_.find(version_id);
  // A worker without an entry counts as stopped and is answered at once. One with an entry keeps
  // it until the child answers kStopped or ends.
  if (found == workers_.end()) {
    PostTask(std::move(done));
    return;
  }
  found->second.stop_done = std::move(done);
  mojom::EmbeddedWorkerMessage stop;
  stop.notice = mojom::EmbeddedWorkerNotice::kStop;
  stop.version_id = version_id;
  found->second.process->Send(std::move(stop));
}

void ServiceWorkerProcessManager::GetRemoteInterface(
    int64_t version_id,
    const std::string& name,
    mojo::ScopedMessagePipeHandle pipe) {
  auto found = workers_.find(version_id);
  if (found == workers_.end()) {
    return;
  }
  mojom::EmbeddedWorkerMessage bind;
  bind.notice = mojom::EmbeddedWorkerNotice::kBindInterface;
  bind.version_id = version_id;
  bind.first = name;
  bind.pipe = std::move(pipe);
  found->second.process->Send(std::move(bind));
}

void ServiceWorkerProcessManager::DispatchEvent(
    int64_t version_id,
    ServiceWorkerEvent event,
    base::OnceCallback<void(bool)> done) {
  auto found = workers_.find(version_id);
  if (found == workers_.end()) {
    PostTask(base::BindOnce(std::move(done), false));
    return;
  }
  Worker& worker = found->second;
  // Ids count up from 1 for each entry. The child sends the id back in `line` with kEventFinished,
  // which finds the callback here; one left over when the worker ends hears false.
  const uint32_t id = worker.next_event_id++;
  worker.events[id] = std::move(done);
  mojom::EmbeddedWorkerMessage dispatch;
  dispatch.notice = mojom::EmbeddedWorkerNotice::kDispatchEvent;
  dispatch.version_id = version_id;
  dispatch.line = id;
  switch (event.type) {
    case ServiceWorkerEvent::Type::kInstall:
      dispatch.first = "install";
      break;
    case ServiceWorkerEvent::Type::kActivate:
      dispatch.first = "activate";
      break;
    case ServiceWorkerEvent::Type::kMessage: {
      dispatch.first = "message";
      // A URL holds no line break.
      dispatch.second = event.source.id + "\n" + event.source.url.spec() +
                        "\n" + event.source.frame_type;
      dispatch.third = std::move(event.data);
      dispatch.ports = std::move(event.ports);
      break;
    }
  }
  worker.process->Send(std::move(dispatch));
}

// static
void ServiceWorkerProcessManager::DeliverBroadcast(BrowserContext* session,
                                                   const std::string& origin,
                                                   const std::string& name,
                                                   const std::string& data,
                                                   int64_t sender) {
  for (ServiceWorkerProcessManager* manager : LiveManagers()) {
    if (manager->browser_context_ != session) {
      continue;
    }
    for (auto& [id, worker] : manager->workers_) {
      const url::Origin of = url::Origin::Create(worker.info.scope);
      // The sender is a version id: with sender 7, worker 7 is passed over and worker 8 of the
      // same origin hears the message. A pending start_done means the worker does not run yet.
      // Opaque origins serialize alike, so comparing the text alone would join strangers.
      if (id == sender || !worker.process || worker.start_done || of.opaque() ||
          of.Serialize() != origin) {
        continue;
      }
      mojom::EmbeddedWorkerMessage message;
      message.notice = mojom::EmbeddedWorkerNotice::kBroadcast;
      message.version_id = id;
      message.first = name;
      message.third = data;
      worker.process->Send(std::move(message));
    }
  }
}

void ServiceWorkerProcessManager::RenderProcessExited(
    RenderProcessHost* host,
    const ChildProcessTerminationInfo& /*info*/) {
  // Collected first, because EndWorker() erases from workers_ and runs callbacks that may start
  // workers, and either would upset a loop over the map.
  std::vector<int64_t> gone;
  for (auto& [id, worker] : workers_) {
    if (worker.process->host() == host) {
      gone.push_back(id);
    }
  }
  for (auto& [site, process] : processes_) {
    if (process->host() == host) {
      // Done before any worker is ended, so that a callback which starts one again gets a fresh
      // connection rather than the dead pipes.
      process->Disconnect();
    }
  }
  for (int64_t id : gone) {
    EndWorker(id, /*gone=*/true);
  }
}

void ServiceWorkerProcessManager::RenderProcessHostDestroyed(
    RenderProcessHost* host) {
  // Only a page's host goes before this: its child takes the workers down.
  std::vector<int64_t> gone;
  for (auto& [id, worker] : workers_) {
    if (worker.process->host() == host) {
      gone.push_back(id);
    }
  }
  for (auto& [site, process] : processes_) {
    if (process->host() == host) {
      process->Disconnect();
      process->ForgetHost();
    }
  }
  // Told in a later task: a page goes inside calls of all kinds, the
  // runtime's shutdown among them.
  PostTask(base::BindOnce(
      [](base::WeakPtr<ServiceWorkerProcessManager> self,
         std::vector<int64_t> gone) {
        for (int64_t id : gone) {
          // Asked again for each worker, as a callback run for the one before may have destroyed
          // the manager.
          if (self) {
            self->EndWorker(id, /*gone=*/true);
          }
        }
      },
      weak_factory_.GetWeakPtr(), std::move(gone)));
}

void ServiceWorkerProcessManager::EndWorker(int64_t version_id, bool gone) {
  auto found = workers_.find(version_id);
  if (found == workers_.end()) {
    return;
  }
  // Out of the map before any callback runs: a callback that starts the same version again then
  // makes a new entry, which nothing here erases afterwards. The worker's channel closes when this
  // local goes at the return.
  Worker worker = std::move(found->second);
  workers_.erase(found);
  // Events the worker did not finish fail.
  for (auto& [id, done] : worker.events) {
    PostTask(base::BindOnce(std::move(done), false));
  }
  if (worker.start_done) {
    std::move(worker.start_done).Run(false, -1);
    return;
  }
  if (worker.stop_done) {
    std::move(worker.stop_done).Run();
    return;
  }
  // Reached when no start or stop was waiting, so the context learns of an end it did not ask for.
  if (gone) {
    context_->OnWorkerProcessGone(version_id);
  }
}

void ServiceWorkerProcessManager::OnNotice(
    Process* process,
    mojom::EmbeddedWorkerMessage message) {
  auto found = workers_.find(message.version_id);
  // Only the child that runs a worker speaks for it.
  if (found == workers_.end() || found->second.process != process) {
    return;
  }
  Worker& worker = found->second;
  switch (message.notice) {
    case mojom::EmbeddedWorkerNotice::kStarted:
      if (worker.start_done) {
        // Running the callback empties start_done, so a second kStarted does nothing. The callback
        // may end the worker, so `worker` must not be used after it.
        std::move(worker.start_done).Run(true, process->host()->GetID());
      }
      return;
    case mojom::EmbeddedWorkerNotice::kStartFailed: {
      ConsoleMessage console;
      console.level = 3;
      console.source = 1;
      console.message = base::UTF8ToUTF16(message.first);
      console.source_url = worker.info.script_url;
      // Reported before EndWorker() runs the start callback with false, so that the reason is out
      // before the failure.
      context_->ReportConsoleMessage(message.version_id, console);
      EndWorker(message.version_id, /*gone=*/false);
      return;
    }
    case mojom::EmbeddedWorkerNotice::kStopped:
      // A worker that stopped by itself is told to the context like one whose child was lost; one
      // that was asked to stop runs its stop_done instead.
      EndWorker(message.version_id, /*gone=*/true);
      return;
    case mojom::EmbeddedWorkerNotice::kConsoleMessage: {
      ConsoleMessage console;
      console.source = 3;
      console.level = static_cast<int>(message.level);
      console.message = base::UTF8ToUTF16(message.first);
      console.line_number = static_cast<int>(message.line);
      console.source_url = GURL(message.second);
      context_->ReportConsoleMessage(message.version_id, console);
      return;
    }
    case mojom::EmbeddedWorkerNotice::kBroadcast: {
      // The worker's origin is its scope's, as the browser registered it.
      const url::Origin origin = url::Origin::Create(worker.info.scope);
      if (!origin.opaque()) {
        RelayWorkerBroadcast(browser_context_, origin.Serialize(),
                             message.first, message.third, message.version_id);
      }
      return;
    }
    case mojom::EmbeddedWorkerNotice::kEventFinished: {
      auto event = worker.events.find(message.line);
      if (event == worker.events.end()) {
        return;
      }
      // Moved out and erased before it runs, since the callback may dispatch another event or end
      // the worker. Level 1 from the child means the event succeeded.
      base::OnceCallback<void(bool)> done = std::move(event->second);
      worker.events.erase(event);
      std::move(done).Run(message.level == 1);
      return;
    }
    case mojom::EmbeddedWorkerNotice::kGetInterface: {
      // The engine's own: the caches of the worker's origin.
      if (message.first == blink::mojom::CacheStorage::Name_) {
        if (StoragePartition* partition =
                browser_context_
                    ? browser_context_->GetDefaultStoragePartition()
                    : nullptr) {
          partition->GetCacheStorageContext()->BindForOrigin(
              url::Origin::Create(worker.info.scope),
              mojo::PendingReceiver<blink::mojom::CacheStorage>(
                  std::move(message.pipe)));
        }
        return;
      }
      // Filled once for an entry; a worker started again after its end has a new entry and
      // registers anew.
      if (!worker.broker_binders) {
        worker.broker_binders = std::make_unique<
            mojo::BinderMapWithContext<const ServiceWorkerVersionInfo&>>();
        if (ContentClient* client = GetContentClient();
            client && client->browser()) {
          client->browser()->RegisterBrowserInterfaceBindersForServiceWorker(
              browser_context_, worker.info, worker.broker_binders.get());
        }
      }
      // A pipe nobody takes closes here, which the worker hears.
      worker.broker_binders->TryBind(worker.info, message.first, &message.pipe);
      return;
    }
    default:
      // Notices of the browser's own direction.
      return;
  }
}

void ServiceWorkerProcessManager::BindWorkerChannel(
    Worker* worker,
    mojo::ScopedMessagePipeHandle pipe) {
  blink::AssociatedInterfaceRegistry registry;
  if (ContentClient* client = GetContentClient(); client && client->browser()) {
    // Everything must be registered by the time this returns, because the loop below offers the
    // child only the names it finds then.
    client->browser()->RegisterAssociatedInterfaceBindersForServiceWorker(
        worker->info, registry);
  }
  // Shared by the callbacks below, one for each name, so that the registry lives as long as the
  // channel holding them.
  auto shared =
      std::make_shared<blink::AssociatedInterfaceRegistry>(std::move(registry));
  worker->channel =
      std::make_unique<mojo::AssociatedInterfaceChannel>(std::move(pipe));
  for (const std::string& name : shared->GetInterfaceNames()) {
    worker->channel->AddAssociatedInterface(
        name,
        base::BindRepeating(
            [](std::shared_ptr<blink::AssociatedInterfaceRegistry> binders,
               const std::string& name,
               mojo::PendingAssociatedEndpoint endpoint) {
              binders->TryBindInterface(name, &endpoint);
            },
            shared, name));
  }
}

}  // namespace content
