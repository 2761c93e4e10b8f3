#ifndef PLATFORM_BLINK_RENDERER_SHARED_WORKER_INDEXED_DB_H_
#define PLATFORM_BLINK_RENDERER_SHARED_WORKER_INDEXED_DB_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/indexed_db/indexed_db_ipc.h"
#include "platform/blink/renderer/worker_indexed_db_service.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/remote.h"

namespace blink {

// A shared worker's databases: the browser's for the origin of the
// worker's script, over a connection of the worker's own, so that the
// worker and its origin's windows see one another's changes as two
// windows do. The worker is the connection's one holder. Lives on the
// worker's owner's thread.
class SharedWorkerIndexedDB : public WorkerIndexedDBService {
 public:
  explicit SharedWorkerIndexedDB(mojo::PendingRemote<mojom::IndexedDB> remote);
  SharedWorkerIndexedDB(const SharedWorkerIndexedDB&) = delete;
  SharedWorkerIndexedDB& operator=(const SharedWorkerIndexedDB&) = delete;
  ~SharedWorkerIndexedDB() override;

  // WorkerIndexedDBService:
  bool OpenForWorker(const std::string& name,
                     mojom::IndexedDBStoredDatabase* database) override;
  std::vector<mojom::IndexedDBDatabaseInfo> ListForWorker() override;
  void CommitForWorker(uint64_t base,
                       uint64_t version,
                       const std::string& name,
                       const std::string& schema,
                       std::vector<mojom::IndexedDBWrite> writes) override;
  void RemoveForWorker(const std::string& name) override;
  void HoldForWorker(int worker,
                     const std::string& name,
                     uint64_t connections) override;
  void UpgradeForWorker(const std::string& name,
                        uint64_t old_version,
                        uint64_t new_version,
                        base::OnceClosure done,
                        int worker) override;
  void ListenForWorker(int worker, WorkerEvents events) override;

 private:
  // The browser's interface; null once it went.
  mojom::IndexedDB* Service();
  void AwaitEvent();
  void OnEvent(mojom::IndexedDB::EventKind kind,
               const std::string& name,
               uint64_t old_version,
               uint64_t new_version);

  mojo::Remote<mojom::IndexedDB> service_;
  WorkerEvents events_;
  bool awaiting_ = false;
  base::WeakPtrFactory<SharedWorkerIndexedDB> weak_factory_{this};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_SHARED_WORKER_INDEXED_DB_H_
