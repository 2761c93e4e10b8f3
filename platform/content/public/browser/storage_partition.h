#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_STORAGE_PARTITION_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_STORAGE_PARTITION_H_

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/network/public/mojom/network_context.h"
#include "platform/network/url/gurl.h"
#include "platform/network/url/origin.h"

namespace content {

class BrowserContext;
class DOMStorageContext;
class HostZoomMap;
class ZoomLevelDelegate;
class DOMStorageContextImpl;
class GeneratedCodeCacheContext;
class IndexedDBContext;
class CacheStorageContext;
class IndexedDBContextImpl;
class ServiceWorkerContext;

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
  // The pages' service workers, made on first use.
  ServiceWorkerContext* GetServiceWorkerContext();
  // The same, with what the content layer alone reaches.
  DOMStorageContextImpl* GetDOMStorageContextImpl();
  IndexedDBContextImpl* GetIndexedDBContextImpl();
  // The pages' request caches, made on first use like the Web Storage.
  CacheStorageContext* GetCacheStorageContext();
  // The pages' zoom levels, made on first use; the context's zoom-level
  // delegate, when it gives one, is handed the map then.
  HostZoomMap* GetHostZoomMap();
  // The V8 code caches of the pages' scripts, made on first use (in the
  // partition's directory, or in memory for a context kept in memory).
  GeneratedCodeCacheContext* GetGeneratedCodeCacheContext();
  // Removes the code caches of the scripts whose URLs `matches` (all of
  // them for a null one); `done` runs once they are gone.
  void ClearCodeCaches(base::RepeatingCallback<bool(const GURL&)> matches,
                       base::OnceClosure done);
  // Writes the pages' stored changes and the cookies made so far to disk;
  // waits for nothing.
  void Flush();

  // The kinds of storage `ClearData` removes, as bits of its mask.
  static constexpr uint32_t kRemoveDataMaskCookies = 1u << 1;
  static constexpr uint32_t kRemoveDataMaskFileSystems = 1u << 2;
  static constexpr uint32_t kRemoveDataMaskIndexedDb = 1u << 3;
  static constexpr uint32_t kRemoveDataMaskLocalStorage = 1u << 4;
  static constexpr uint32_t kRemoveDataMaskShaderCache = 1u << 5;
  static constexpr uint32_t kRemoveDataMaskServiceWorkers = 1u << 7;
  static constexpr uint32_t kRemoveDataMaskCacheStorage = 1u << 8;
  static constexpr uint32_t kRemoveDataMaskAll = 0xFFFFFFFFu;
  // Removes the kinds of `remove_mask`, of `origin` only when given (an
  // opaque one has nothing), of every origin otherwise; `done` runs once
  // all is removed. Kinds pages here do not have are written to the
  // platform journal.
  void ClearData(uint32_t remove_mask,
                 uint32_t quota_mask,
                 const std::optional<url::Origin>& origin,
                 base::OnceClosure done);

 private:
  BrowserContext* const browser_context_;
  std::unique_ptr<network::mojom::NetworkContext> network_context_;
  std::unique_ptr<DOMStorageContextImpl> dom_storage_context_;
  std::unique_ptr<IndexedDBContextImpl> indexed_db_context_;
  std::unique_ptr<CacheStorageContext> cache_storage_context_;
  // The delegate goes first: it may hold a subscription to the map.
  std::unique_ptr<HostZoomMap> host_zoom_map_;
  std::unique_ptr<ZoomLevelDelegate> zoom_level_delegate_;
  std::unique_ptr<ServiceWorkerContext> service_worker_context_;
  std::unique_ptr<GeneratedCodeCacheContext> code_cache_context_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_STORAGE_PARTITION_H_
