#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_BROWSER_CONTEXT_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_BROWSER_CONTEXT_H_

#include <memory>
#include <utility>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/base/supports_user_data.h"
#include "platform/content/public/browser/shared_cors_origin_access_list.h"

namespace content {

class DownloadManager;
class HostZoomMap;
class PermissionControllerDelegate;
class StoragePartition;
class ZoomLevelDelegate;

// A per-context service of the engine or the embedder, made on first
// request and shut down with its context.
class KeyedService {
 public:
  virtual ~KeyedService() = default;
  // Runs before any service of the context is destroyed.
  virtual void Shutdown() {}
};

// The engine's per-profile object: a storage directory, in memory or on
// disk, with the storage partition, download manager and services that go
// with it. The embedder subclasses it. Lives on the UI thread.
class BrowserContext : public base::SupportsUserData {
 public:
  BrowserContext(const BrowserContext&) = delete;
  BrowserContext& operator=(const BrowserContext&) = delete;
  ~BrowserContext() override;

  virtual base::FilePath GetPath() = 0;
  virtual bool IsOffTheRecord() = 0;
  // Null: the engine answers every permission question with "denied".
  virtual PermissionControllerDelegate* GetPermissionControllerDelegate();

  // Made on first use over `GetPath()` and `IsOffTheRecord()`.
  StoragePartition* GetDefaultStoragePartition();
  DownloadManager* GetDownloadManager();
  // The default partition's.
  HostZoomMap* GetHostZoomMap();
  // Where this context's pages reach other origins without CORS.
  SharedCorsOriginAccessList* GetSharedCorsOriginAccessList() {
    return &shared_cors_origin_access_list_;
  }
  // What keeps the zoom levels of the partition at `partition_path`; asked
  // once per partition. Null (the default): they last as long as the
  // process.
  virtual std::unique_ptr<ZoomLevelDelegate> CreateZoomLevelDelegate(
      const base::FilePath& partition_path);

  // The service under `key` (the address of a static), made by `factory`
  // on the first request. Null once the services were destroyed.
  using KeyedServiceFactory =
      base::OnceCallback<std::unique_ptr<KeyedService>()>;
  KeyedService* GetKeyedService(const void* key, KeyedServiceFactory factory);

  // The embedder's destructor calls these, in this order, before its
  // members go: the engine hears the context will go, every keyed service
  // is shut down and destroyed (newest first), and the storage partition
  // with its network context goes.
  void NotifyWillBeDestroyed();
  void DestroyKeyedServices();
  void ShutdownStoragePartitions();

  bool will_be_destroyed() const { return will_be_destroyed_; }

 protected:
  BrowserContext();

 private:
  std::unique_ptr<StoragePartition> storage_partition_;
  std::unique_ptr<DownloadManager> download_manager_;
  SharedCorsOriginAccessList shared_cors_origin_access_list_;
  std::vector<std::pair<const void*, std::unique_ptr<KeyedService>>>
      keyed_services_;
  bool keyed_services_destroyed_ = false;
  bool will_be_destroyed_ = false;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_BROWSER_CONTEXT_H_
