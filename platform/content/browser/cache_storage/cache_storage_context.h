#ifndef PLATFORM_CONTENT_BROWSER_CACHE_STORAGE_CACHE_STORAGE_CONTEXT_H_
#define PLATFORM_CONTENT_BROWSER_CACHE_STORAGE_CACHE_STORAGE_CONTEXT_H_

#include <memory>
#include <string>

#include "platform/base/files/file_path.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/blink/public/common/cache_storage/cache_storage_ipc.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/network/url/origin.h"

namespace content {

class CacheStorageStore;
class RenderFrameHost;

// The partition's request caches: each request goes to the store on the
// store's sequence in the order it came; writes not yet on disk when the
// context goes are written before the thread pool ends. Owned by its
// storage partition. UI thread.
class CacheStorageContext {
 public:
  // Kept in `directory` (the partition's), or in memory when it is empty.
  explicit CacheStorageContext(const base::FilePath& directory);
  CacheStorageContext(const CacheStorageContext&) = delete;
  CacheStorageContext& operator=(const CacheStorageContext&) = delete;
  ~CacheStorageContext();

  // A document's interface to its origin's caches: the origin of the
  // frame's committed document, decided here; none for an opaque one.
  void Bind(RenderFrameHost* frame,
            mojo::PendingReceiver<blink::mojom::CacheStorage> receiver);

  // A service worker's, for the origin of its scope.
  void BindForOrigin(
      url::Origin origin,
      mojo::PendingReceiver<blink::mojom::CacheStorage> receiver);

  void Run(const std::string& origin,
           blink::mojom::CacheStorageOp op,
           const std::string& cache,
           const std::string& text,
           const std::string& body,
           blink::mojom::CacheStorage::CallCallback done);
  void ClearForOrigin(const url::Origin& origin, base::OnceClosure done);
  void ClearAll(base::OnceClosure done);
  void Flush(base::OnceClosure done);

 private:
  THREAD_CHECKER(thread_checker_);
  // Used on `store_runner_` only; deleted there after the last write.
  std::unique_ptr<CacheStorageStore> store_;
  scoped_refptr<base::SequencedTaskRunner> store_runner_;
  base::WeakPtrFactory<CacheStorageContext> weak_factory_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_CACHE_STORAGE_CACHE_STORAGE_CONTEXT_H_
