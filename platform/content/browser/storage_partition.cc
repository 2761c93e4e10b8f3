/*
 * Owns the storage contexts of one browser context, and flushes or clears them together. Each
 * context getter builds its context on the first call and returns the same one afterwards; those
 * that keep files take their path from GetPath, which is empty off the record. Flush touches only
 * contexts that already exist, while ClearData goes through the getters and so creates a store it
 * is asked to clear. The pointers handed out stay owned by the partition.
 */
#include "platform/content/public/browser/storage_partition.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/base/barrier_closure.h"
#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback_helpers.h"
#include "platform/base/platform_journal.h"
#include "platform/content/browser/cache_storage/cache_storage_context.h"
#include "platform/content/browser/dom_storage/dom_storage_context_impl.h"
#include "platform/content/browser/indexed_db/indexed_db_context_impl.h"
#include "platform/content/browser/service_worker_process_manager.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/browser/generated_code_cache_context.h"
#include "platform/content/public/browser/host_zoom_map.h"
#include "platform/content/public/browser/service_worker_context.h"
#include "platform/content/public/common/content_client.h"

namespace content {

StoragePartition::StoragePartition(BrowserContext* browser_context)
    : browser_context_(browser_context) {}

StoragePartition::~StoragePartition() = default;

ServiceWorkerContext* StoragePartition::GetServiceWorkerContext() {
  if (!service_worker_context_) {
    // Stored before its host is made, because the host takes a raw pointer to the context.
    service_worker_context_ = std::make_unique<ServiceWorkerContext>(GetPath());
    service_worker_context_->SetHost(
        std::make_unique<ServiceWorkerProcessManager>(
            browser_context_, service_worker_context_.get()));
  }
  return service_worker_context_.get();
}

base::FilePath StoragePartition::GetPath() const {
  return browser_context_->IsOffTheRecord() ? base::FilePath()
                                            : browser_context_->GetPath();
}

network::mojom::NetworkContext* StoragePartition::GetNetworkContext() {
  if (!network_context_) {
    auto params = std::make_unique<network::mojom::NetworkContextParams>();
    params->storage_path = GetPath();
    // The client can adjust the params only here, before the context takes them. Without a client
    // the context starts with just the storage path set above.
    ContentClient* client = GetContentClient();
    if (client && client->browser()) {
      client->browser()->ConfigureNetworkContextParams(
          browser_context_, browser_context_->IsOffTheRecord(), params.get());
    }
    network_context_ =
        std::make_unique<network::mojom::NetworkContext>(std::move(params));
  }
  return network_context_.get();
}

network::mojom::CookieManager*
StoragePartition::GetCookieManagerForBrowserProcess() {
  return GetNetworkContext()->cookie_manager();
}

DOMStorageContext* StoragePartition::GetDOMStorageContext() {
  return GetDOMStorageContextImpl();
}

DOMStorageContextImpl* StoragePartition::GetDOMStorageContextImpl() {
  if (!dom_storage_context_) {
    dom_storage_context_ = std::make_unique<DOMStorageContextImpl>(GetPath());
  }
  return dom_storage_context_.get();
}

IndexedDBContext* StoragePartition::GetIndexedDBContext() {
  return GetIndexedDBContextImpl();
}

IndexedDBContextImpl* StoragePartition::GetIndexedDBContextImpl() {
  if (!indexed_db_context_) {
    indexed_db_context_ = std::make_unique<IndexedDBContextImpl>(GetPath());
  }
  return indexed_db_context_.get();
}

CacheStorageContext* StoragePartition::GetCacheStorageContext() {
  if (!cache_storage_context_) {
    cache_storage_context_ = std::make_unique<CacheStorageContext>(GetPath());
  }
  return cache_storage_context_.get();
}

GeneratedCodeCacheContext* StoragePartition::GetGeneratedCodeCacheContext() {
  if (!code_cache_context_) {
    const base::FilePath path = GetPath();
    // An empty path stays empty: with the directory name appended it would turn into a relative
    // path, and an off-the-record profile would then name a directory on disk.
    code_cache_context_ = std::make_unique<GeneratedCodeCacheContext>(
        path.empty()
            ? path
            : path.AppendASCII(GeneratedCodeCacheContext::kDirectoryName));
  }
  return code_cache_context_.get();
}

void StoragePartition::ClearCodeCaches(
    base::RepeatingCallback<bool(const GURL&)> matches,
    base::OnceClosure done) {
  GetGeneratedCodeCacheContext()->Clear(std::move(matches), std::move(done));
}

void StoragePartition::Flush() {
  // The members are tested directly, since a getter would create a store just to flush it. The
  // callbacks do nothing, so the caller does not learn when a flush ends.
  if (dom_storage_context_) {
    dom_storage_context_->Flush(base::DoNothing());
  }
  if (indexed_db_context_) {
    indexed_db_context_->Flush(base::DoNothing());
  }
  if (cache_storage_context_) {
    cache_storage_context_->Flush(base::DoNothing());
  }
  if (network_context_) {
    network_context_->cookie_manager()->FlushCookieStore(base::DoNothing());
  }
}

// `done` runs once, after six reports to the barrier: one from each of five kinds, which report on
// the spot when their bit is unset, and one from the last line. With only the cookie bit set, four
// kinds and the last line make five, and the reply to the cookie deletion is the sixth. With no
// bit set, `done` runs before this returns. Another kind needs the count raised and exactly one
// report on each of its paths, or `done` is run too early or not at all.
void StoragePartition::ClearData(uint32_t remove_mask,
                                 uint32_t quota_mask,
                                 const std::optional<url::Origin>& origin,
                                 base::OnceClosure done) {
  // One for each kind started, one for this call's own end.
  base::RepeatingClosure one_done = base::BarrierClosure(6, std::move(done));
  // Used only in the journal entries below, as is `quota_mask`.
  const std::string scope = origin ? origin->Serialize() : "*";
  // An opaque origin names no host, and so no cookie.
  if ((remove_mask & kRemoveDataMaskCookies) && !(origin && origin->opaque())) {
    network::mojom::CookieDeletionFilter filter;
    // Only the host narrows the deletion. Scheme and port do not enter the filter, so two origins
    // on one host name the same cookies.
    if (origin) {
      filter.host = origin->host();
    }
    // The lambda drops the number the deletion reports, so that the barrier's plain closure can
    // take the reply.
    GetCookieManagerForBrowserProcess()->DeleteCookies(
        filter, base::BindOnce([](base::OnceClosure done,
                                  uint32_t) { std::move(done).Run(); },
                               one_done));
  } else {
    one_done.Run();
  }
  // Of one origin, or of every origin.
  if (!(remove_mask & kRemoveDataMaskLocalStorage)) {
    one_done.Run();
  } else if (origin) {
    GetDOMStorageContext()->ClearForOrigin(*origin, one_done);
  } else {
    GetDOMStorageContextImpl()->ClearAll(one_done);
  }
  if (!(remove_mask & kRemoveDataMaskIndexedDb)) {
    one_done.Run();
  } else if (origin) {
    GetIndexedDBContext()->ClearForOrigin(*origin, one_done);
  } else {
    GetIndexedDBContextImpl()->ClearAll(one_done);
  }
  if (!(remove_mask & kRemoveDataMaskCacheStorage)) {
    one_done.Run();
  } else if (origin) {
    GetCacheStorageContext()->ClearForOrigin(*origin, one_done);
  } else {
    GetCacheStorageContext()->ClearAll(one_done);
  }
  if (remove_mask & kRemoveDataMaskServiceWorkers) {
    // The optional origin is passed on as it is, so one call covers both a single origin and all
    // of them.
    GetServiceWorkerContext()->DeleteForOrigin(origin, one_done);
  } else {
    one_done.Run();
  }
  // Kinds the pages here have none of.
  for (const auto& [bit, name] :
       {std::pair{kRemoveDataMaskFileSystems, "filesystem"},
        std::pair{kRemoveDataMaskShaderCache, "shadercache"}}) {
    // These take no place in the barrier, as nothing is waited for. With a quota mask of 0 and no
    // origin, the shader cache entry reads "content.ClearData(shadercache, *, quota 0)".
    if (remove_mask & bit) {
      base::PlatformJournal::Record(std::string("content.ClearData(") + name +
                                    ", " + scope + ", quota " +
                                    std::to_string(quota_mask) + ")");
    }
  }
  // This report keeps `done` from running before each kind asked for has been started and the
  // journal written, even if the stores answer at once.
  one_done.Run();
}

}  // namespace content
