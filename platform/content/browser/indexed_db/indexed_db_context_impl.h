#ifndef PLATFORM_CONTENT_BROWSER_INDEXED_DB_INDEXED_DB_CONTEXT_IMPL_H_
#define PLATFORM_CONTENT_BROWSER_INDEXED_DB_INDEXED_DB_CONTEXT_IMPL_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/blink/public/common/indexed_db/indexed_db_ipc.h"
#include "platform/content/browser/indexed_db/indexed_db_connections.h"
#include "platform/content/browser/indexed_db/indexed_db_store.h"
#include "platform/content/public/browser/indexed_db_context.h"

namespace content {

// The partition's databases: each request goes to the store on the store's
// sequence, in the order it came, so a read sees every commit made before
// it; commits not yet written when the context goes are written before the
// thread pool ends. Owned by its storage partition. UI thread.
class IndexedDBContextImpl : public IndexedDBContext {
 public:
  // Kept in `directory` (the partition's), or in memory when it is empty.
  explicit IndexedDBContextImpl(const base::FilePath& directory);
  IndexedDBContextImpl(const IndexedDBContextImpl&) = delete;
  IndexedDBContextImpl& operator=(const IndexedDBContextImpl&) = delete;
  ~IndexedDBContextImpl() override;

  // IndexedDBContext:
  void ClearForOrigin(const url::Origin& origin,
                      base::OnceClosure done) override;
  // Every origin's databases; `done` once they are gone.
  void ClearAll(base::OnceClosure done);
  void Flush(base::OnceClosure done) override;

  using ReadCallback = base::OnceCallback<void(
      std::optional<blink::mojom::IndexedDBStoredDatabase>)>;
  using ListCallback = base::OnceCallback<void(
      std::vector<blink::mojom::IndexedDBDatabaseInfo>)>;
  // `origin` is serialized and never opaque.
  void Read(const std::string& origin,
            const std::string& name,
            ReadCallback done);
  void Commit(const std::string& origin,
              const std::string& name,
              uint64_t base_version,
              uint64_t version,
              std::string schema,
              std::vector<blink::mojom::IndexedDBWrite> writes);
  void Delete(const std::string& origin, const std::string& name);
  void List(const std::string& origin, ListCallback done);

  // The documents' open connections and the upgrades waiting for them.
  IndexedDBConnections& connections() { return connections_; }

  base::WeakPtr<IndexedDBContextImpl> GetWeakPtr() {
    return weak_factory_.GetWeakPtr();
  }

 private:
  THREAD_CHECKER(thread_checker_);
  // Used on `store_runner_` only; deleted there after the last write.
  std::unique_ptr<IndexedDBStore> store_;
  scoped_refptr<base::SequencedTaskRunner> store_runner_;
  IndexedDBConnections connections_;
  base::WeakPtrFactory<IndexedDBContextImpl> weak_factory_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_INDEXED_DB_INDEXED_DB_CONTEXT_IMPL_H_
