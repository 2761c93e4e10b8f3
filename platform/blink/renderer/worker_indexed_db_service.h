#ifndef PLATFORM_BLINK_RENDERER_WORKER_INDEXED_DB_SERVICE_H_
#define PLATFORM_BLINK_RENDERER_WORKER_INDEXED_DB_SERVICE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/blink/public/common/indexed_db/indexed_db_ipc.h"

namespace blink {

// The databases a worker's IndexedDB (see WorkerIndexedDB) reaches, on its
// owner's thread: a dedicated worker's are its page's (PageIndexedDB), a
// shared worker's the browser's for its script's origin
// (SharedWorkerIndexedDB). `worker` is the worker's key there.
class WorkerIndexedDBService {
 public:
  using WorkerEvents = base::RepeatingCallback<void(uint32_t kind,
                                                    const std::string& name,
                                                    uint64_t old_version,
                                                    uint64_t new_version)>;
  // False (no database) when there is none or the origin may not have one.
  virtual bool OpenForWorker(const std::string& name,
                             mojom::IndexedDBStoredDatabase* database) = 0;
  virtual std::vector<mojom::IndexedDBDatabaseInfo> ListForWorker() = 0;
  virtual void CommitForWorker(uint64_t base,
                               uint64_t version,
                               const std::string& name,
                               const std::string& schema,
                               std::vector<mojom::IndexedDBWrite> writes) = 0;
  virtual void RemoveForWorker(const std::string& name) = 0;
  virtual void HoldForWorker(int worker,
                             const std::string& name,
                             uint64_t connections) = 0;
  // `done` once no other holder holds `name`.
  virtual void UpgradeForWorker(const std::string& name,
                                uint64_t old_version,
                                uint64_t new_version,
                                base::OnceClosure done,
                                int worker) = 0;
  virtual void ListenForWorker(int worker, WorkerEvents events) = 0;

 protected:
  virtual ~WorkerIndexedDBService() = default;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_WORKER_INDEXED_DB_SERVICE_H_
