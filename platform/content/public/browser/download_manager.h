#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_DOWNLOAD_MANAGER_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_DOWNLOAD_MANAGER_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/files/file_path.h"
#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/observer_list.h"
#include "platform/base/observer_list_types.h"
#include "platform/base/time/time.h"
#include "platform/content/public/browser/download_item.h"
#include "platform/network/url/gurl.h"

namespace content {

class BrowserContext;
class DownloadManager;
class WebContents;

// Where a download goes, as its delegate decided. An empty target path
// with a non-zero reason cancels the download.
struct DownloadTargetInfo {
  base::FilePath target_path;
  // The bytes go here until the download completes.
  base::FilePath intermediate_path;
  download::DownloadDangerType danger_type = 0;
  download::DownloadInterruptReason interrupt_reason =
      download::kInterruptReasonNone;
};

using DownloadTargetCallback = base::OnceCallback<void(DownloadTargetInfo)>;
using DownloadIdCallback = base::OnceCallback<void(uint32_t)>;

// The embedder's half of the manager: it places each download and hands
// out ids. Lives on the UI thread.
class DownloadManagerDelegate {
 public:
  virtual ~DownloadManagerDelegate() = default;
  // True when the delegate answers `callback` (maybe later, maybe never
  // when the item goes first); false leaves it to the manager.
  virtual bool DetermineDownloadTarget(download::DownloadItem* item,
                                       DownloadTargetCallback* callback) = 0;
  // True lets the download complete at once.
  virtual bool ShouldCompleteDownload(download::DownloadItem* /*item*/,
                                      base::OnceClosure /*complete*/) {
    return true;
  }
  virtual void GetNextId(DownloadIdCallback callback) = 0;
};

// What a download of a URL is started with.
struct DownloadUrlParameters {
  DownloadUrlParameters();
  DownloadUrlParameters(DownloadUrlParameters&&);
  DownloadUrlParameters& operator=(DownloadUrlParameters&&);
  ~DownloadUrlParameters();

  GURL url;
  // Request headers in order; a name or value the network refuses
  // interrupts the download before anything is sent.
  std::vector<std::pair<std::string, std::string>> request_headers;
  GURL referrer;
  int32_t traffic_annotation = 0;
  bool has_user_gesture = false;
  std::string suggested_name;
  // The contents whose page asked, or none.
  base::WeakPtr<WebContents> web_contents;
};

// The facts of a download kept from an earlier run.
struct DownloadCreateInfo {
  DownloadCreateInfo();
  DownloadCreateInfo(DownloadCreateInfo&&);
  DownloadCreateInfo& operator=(DownloadCreateInfo&&);
  ~DownloadCreateInfo();

  std::string guid;
  uint32_t id = download::kInvalidDownloadId;
  base::FilePath current_path;
  base::FilePath target_path;
  std::vector<GURL> url_chain;
  std::string mime_type;
  std::string original_mime_type;
  base::Time start_time;
  base::Time end_time;
  std::string etag;
  std::string last_modified;
  int64_t received_bytes = 0;
  int64_t total_bytes = 0;
  download::DownloadState state = download::DownloadState::kInterrupted;
  download::DownloadDangerType danger_type = 0;
  download::DownloadInterruptReason interrupt_reason =
      download::kInterruptReasonNone;
  bool opened = false;
  bool transient = false;
};

// The downloads of one browser context: it makes the items, tells its
// observers of each, and asks its delegate where they go. Owns the items.
// Lives on the UI thread.
class DownloadManager {
 public:
  class Observer : public base::CheckedObserver {
   public:
    // A new item, before any byte of it is written.
    virtual void OnDownloadCreated(DownloadManager* /*manager*/,
                                   download::DownloadItem* /*item*/) {}
    // The manager is going; observers stop observing.
    virtual void ManagerGoingDown(DownloadManager* /*manager*/) {}
  };

  explicit DownloadManager(BrowserContext* browser_context);
  DownloadManager(const DownloadManager&) = delete;
  DownloadManager& operator=(const DownloadManager&) = delete;
  ~DownloadManager();

  void AddObserver(Observer* observer);
  void RemoveObserver(Observer* observer);
  // Interrupts the running items, tells the observers once and drops the
  // delegate; later calls do nothing.
  void Shutdown();
  bool is_shut_down() const { return shut_down_; }

  // Not owned; null clears it. Without a delegate a download is cancelled
  // when its place is asked for.
  void SetDelegate(DownloadManagerDelegate* delegate);
  DownloadManagerDelegate* GetDelegate() const { return delegate_; }

  // Starts loading; the item appears once the response starts, or
  // interrupted when it cannot.
  void DownloadUrl(DownloadUrlParameters parameters);
  // An item from kept facts, announced to the observers; null after
  // shutdown or for an id already taken.
  download::DownloadItem* CreateDownloadItem(DownloadCreateInfo info);
  // From the delegate; 1, 2, ... without one. Answered as a posted task.
  void GetNextId(DownloadIdCallback callback);
  // Null when there is none (any more).
  download::DownloadItem* GetDownload(uint32_t id) const;
  BrowserContext* browser_context() const { return browser_context_; }

  // The item's calls back into its manager.
  void DetermineTarget(download::DownloadItem* item,
                       DownloadTargetCallback callback);
  void RemoveItem(download::DownloadItem* item);

 private:
  void StartWithId(DownloadUrlParameters parameters, uint32_t id);
  void AddItem(std::unique_ptr<download::DownloadItem> item);

  BrowserContext* browser_context_;  // Owns this manager.
  DownloadManagerDelegate* delegate_ = nullptr;
  std::map<uint32_t, std::unique_ptr<download::DownloadItem>> items_;
  uint32_t next_id_ = 1;
  base::ObserverList<Observer> observers_;
  bool shut_down_ = false;
  base::WeakPtrFactory<DownloadManager> weak_factory_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_DOWNLOAD_MANAGER_H_
