/*
 * Owns a session's storage partition, download manager and keyed services, makes each on first
 * request and tears them down in steps. Keyed services go before the partition. The destructor
 * repeats both steps, which do nothing the second time.
 */
#include "platform/content/public/browser/browser_context.h"

#include <utility>

#include "platform/base/check.h"
#include "platform/content/public/browser/download_manager.h"
#include "platform/content/public/browser/host_zoom_map.h"
#include "platform/content/public/browser/storage_partition.h"

namespace content {

BrowserContext::BrowserContext() = default;

BrowserContext::~BrowserContext() {
  // An embedder that skipped the steps still gets them, in order.
  DestroyKeyedServices();
  // Comes after the keyed services, so that they can still use the partition while they shut down.
  ShutdownStoragePartitions();
}

PermissionControllerDelegate*
BrowserContext::GetPermissionControllerDelegate() {
  return nullptr;
}

StoragePartition* BrowserContext::GetDefaultStoragePartition() {
  if (!storage_partition_) {
    storage_partition_ = std::make_unique<StoragePartition>(this);
  }
  return storage_partition_.get();
}

DownloadManager* BrowserContext::GetDownloadManager() {
  if (!download_manager_) {
    download_manager_ = std::make_unique<DownloadManager>(this);
  }
  return download_manager_.get();
}

HostZoomMap* BrowserContext::GetHostZoomMap() {
  // Asking for the zoom map creates the partition if there is none yet.
  return GetDefaultStoragePartition()->GetHostZoomMap();
}

std::unique_ptr<ZoomLevelDelegate> BrowserContext::CreateZoomLevelDelegate(
    const base::FilePath& /*partition_path*/) {
  return nullptr;
}

KeyedService* BrowserContext::GetKeyedService(const void* key,
                                              KeyedServiceFactory factory) {
  if (keyed_services_destroyed_) {
    return nullptr;
  }
  for (auto& [service_key, service] : keyed_services_) {
    if (service_key == key) {
      return service.get();
    }
  }
  std::unique_ptr<KeyedService> service = std::move(factory).Run();
  CHECK(service);
  // Stored only once the factory has returned, so a service that the factory itself requests lands
  // earlier in the list and outlives the one that needs it.
  keyed_services_.emplace_back(key, std::move(service));
  return keyed_services_.back().second.get();
}

void BrowserContext::NotifyWillBeDestroyed() {
  will_be_destroyed_ = true;
  if (download_manager_) {
    download_manager_->Shutdown();
  }
}

void BrowserContext::DestroyKeyedServices() {
  if (keyed_services_destroyed_) {
    return;
  }
  // Set before any `Shutdown` runs: a service asking for another one then gets null, and the list
  // cannot grow while it is walked.
  keyed_services_destroyed_ = true;
  for (auto it = keyed_services_.rbegin(); it != keyed_services_.rend(); ++it) {
    it->second->Shutdown();
  }
  while (!keyed_services_.empty()) {
    // Popping from the back destroys the newest first, an order that clearing the vector would not
    // promise.
    keyed_services_.pop_back();
  }
}

void BrowserContext::ShutdownStoragePartitions() {
  storage_partition_.reset();
}

}  // namespace content
