/*
 * Forwards a shared worker's database calls to the browser over one mojo connection. Each call
 * first asks `Service` for the interface, and once the connection is gone queries answer empty or
 * false while writes are dropped. Events come the other way by a standing request: `AwaitEvent`
 * asks for one event, `OnEvent` hands it to the worker's callback and asks again. `awaiting_`
 * keeps at most one such request open.
 */
#include "platform/blink/renderer/shared_worker_indexed_db.h"

#include <utility>

#include "platform/base/functional/bind.h"

namespace blink {

SharedWorkerIndexedDB::SharedWorkerIndexedDB(
    mojo::PendingRemote<mojom::IndexedDB> remote)
    : service_(std::move(remote)) {}

SharedWorkerIndexedDB::~SharedWorkerIndexedDB() = default;

mojom::IndexedDB* SharedWorkerIndexedDB::Service() {
  // Checked anew on each call, since the connection can drop between two of them; callers must not
  // keep the pointer.
  return service_.is_connected() ? service_.get() : nullptr;
}

// False covers a lost connection, a failed call, a refused origin and an unknown name alike;
// `database` is meaningful only when this is true.
bool SharedWorkerIndexedDB::OpenForWorker(
    const std::string& name,
    mojom::IndexedDBStoredDatabase* database) {
  mojom::IndexedDB* service = Service();
  bool allowed = false;
  bool found = false;
  return service && service->Open(name, &allowed, &found, database) &&
         allowed && found;
}

std::vector<mojom::IndexedDBDatabaseInfo>
SharedWorkerIndexedDB::ListForWorker() {
  mojom::IndexedDB* service = Service();
  bool allowed = false;
  std::vector<mojom::IndexedDBDatabaseInfo> infos;
  // Cleared so that a refused or failed call gives no entries, even if some were filled in.
  if (!service || !service->List(&allowed, &infos) || !allowed) {
    infos.clear();
  }
  return infos;
}

void SharedWorkerIndexedDB::CommitForWorker(
    uint64_t base,
    uint64_t version,
    const std::string& name,
    const std::string& schema,
    std::vector<mojom::IndexedDBWrite> writes) {
  if (mojom::IndexedDB* service = Service()) {
    service->Commit(base, version, name, schema, std::move(writes));
  }
}

void SharedWorkerIndexedDB::RemoveForWorker(const std::string& name) {
  if (mojom::IndexedDB* service = Service()) {
    service->Delete(name);
  }
}

void SharedWorkerIndexedDB::HoldForWorker(int /*worker*/,
                                          const std::string& name,
                                          uint64_t connections) {
  if (mojom::IndexedDB* service = Service()) {
    service->Hold(name, connections);
  }
}

// With the connection gone nothing is sent, and `done` is destroyed without having run.
void SharedWorkerIndexedDB::UpgradeForWorker(const std::string& name,
                                             uint64_t old_version,
                                             uint64_t new_version,
                                             base::OnceClosure done,
                                             int /*worker*/) {
  if (mojom::IndexedDB* service = Service()) {
    service->Upgrade(name, old_version, new_version, std::move(done));
  }
}

// A second call replaces the callback but opens no second request, because `awaiting_` is still
// set from the first.
void SharedWorkerIndexedDB::ListenForWorker(int /*worker*/,
                                            WorkerEvents events) {
  events_ = std::move(events);
  AwaitEvent();
}

void SharedWorkerIndexedDB::AwaitEvent() {
  mojom::IndexedDB* service = Service();
  if (awaiting_ || !service) {
    return;
  }
  awaiting_ = true;
  // Bound weakly: a reply that arrives after this object is destroyed is dropped.
  service->AwaitEvent(base::BindOnce(&SharedWorkerIndexedDB::OnEvent,
                                     weak_factory_.GetWeakPtr()));
}

void SharedWorkerIndexedDB::OnEvent(mojom::IndexedDB::EventKind kind,
                                    const std::string& name,
                                    uint64_t old_version,
                                    uint64_t new_version) {
  // Must be cleared before the `AwaitEvent` below, which would otherwise return at once and end
  // the chain of events.
  awaiting_ = false;
  // The worker answers a version change on its thread, with what it then
  // holds.
  if (events_) {
    events_.Run(static_cast<uint32_t>(kind), name, old_version, new_version);
  }
  AwaitEvent();
}

}  // namespace blink
