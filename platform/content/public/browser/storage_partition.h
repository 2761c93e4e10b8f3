#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_STORAGE_PARTITION_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_STORAGE_PARTITION_H_

#include <memory>

#include "platform/base/files/file_path.h"
#include "platform/network/public/mojom/network_context.h"

namespace content {

class BrowserContext;
class DOMStorageContext;
class DOMStorageContextImpl;
class IndexedDBContext;
class IndexedDBContextImpl;

// The storage of one browser context: its network context (made on first
// use, configured by the embedder's browser client), cookie store and the
// pages' Web Storage (made on first use, in the context's directory or,
// for a context kept in memory, in memory).
// Owned by the context. Lives on the UI thread.
class StoragePartition {
 public:
  // `browser_context` owns the partition.
  explicit StoragePartition(BrowserContext* browser_context);
  StoragePartition(const StoragePartition&) = delete;
  StoragePartition& operator=(const StoragePartition&) = delete;
  ~StoragePartition();

  base::FilePath GetPath() const;
  network::mojom::NetworkContext* GetNetworkContext();
  network::mojom::CookieManager* GetCookieManagerForBrowserProcess();
  DOMStorageContext* GetDOMStorageContext();
  // The pages' IndexedDB databases, made on first use like the Web Storage.
  IndexedDBContext* GetIndexedDBContext();
  // Writes the pages' stored changes made so far to disk; waits for
  // nothing.
  void Flush();

 private:
  BrowserContext* const browser_context_;
  std::unique_ptr<network::mojom::NetworkContext> network_context_;
  std::unique_ptr<DOMStorageContextImpl> dom_storage_context_;
  std::unique_ptr<IndexedDBContextImpl> indexed_db_context_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_STORAGE_PARTITION_H_
