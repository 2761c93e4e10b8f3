/*
 * Keeps downloads in a map from id to item, which owns them, and tells observers about new ones. A
 * URL download first obtains an id, from the delegate or a local counter, then gets its item in
 * StartWithId and is announced when the item's start callback runs. CreateDownloadItem takes an id
 * its caller already has and announces the item at once. Observers may remove the item or delete
 * the manager while being told, so both paths recheck through a weak pointer after each call. Once
 * Shutdown has begun, neither path accepts a new item.
 */
#include "platform/content/public/browser/download_manager.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/content/browser/download/download_item_impl.h"

namespace content {

DownloadUrlParameters::DownloadUrlParameters() = default;
DownloadUrlParameters::DownloadUrlParameters(DownloadUrlParameters&&) = default;
DownloadUrlParameters& DownloadUrlParameters::operator=(
    DownloadUrlParameters&&) = default;
DownloadUrlParameters::~DownloadUrlParameters() = default;

DownloadCreateInfo::DownloadCreateInfo() = default;
DownloadCreateInfo::DownloadCreateInfo(DownloadCreateInfo&&) = default;
DownloadCreateInfo& DownloadCreateInfo::operator=(DownloadCreateInfo&&) =
    default;
DownloadCreateInfo::~DownloadCreateInfo() = default;

DownloadManager::DownloadManager(BrowserContext* browser_context)
    : browser_context_(browser_context) {}

DownloadManager::~DownloadManager() {
  // Goes first, so that ids and start callbacks still on their way find no manager instead of a
  // half-emptied map.
  weak_factory_.InvalidateWeakPtrs();
  // Items tell their observers as they go.
  while (!items_.empty()) {
    // The item leaves the map before it is destroyed, so an observer it notifies can't find it
    // through GetDownload or meet a map in the middle of an erase.
    std::unique_ptr<download::DownloadItem> item =
        std::move(items_.begin()->second);
    items_.erase(items_.begin());
  }
}

void DownloadManager::AddObserver(Observer* observer) {
  observers_.AddObserver(observer);
}

void DownloadManager::RemoveObserver(Observer* observer) {
  observers_.RemoveObserver(observer);
}

void DownloadManager::Shutdown() {
  if (shut_down_) {
    return;
  }
  // Set before anyone is told, so a nested call returns at once and a listener can't start a new
  // download. The delegate is cleared last and is still there while observers run.
  shut_down_ = true;
  for (auto& [id, item] : items_) {
    static_cast<DownloadItemImpl*>(item.get())->OnManagerShutdown();
  }
  for (Observer& observer : observers_) {
    observer.ManagerGoingDown(this);
  }
  delegate_ = nullptr;
}

void DownloadManager::SetDelegate(DownloadManagerDelegate* delegate) {
  delegate_ = delegate;
}

void DownloadManager::GetNextId(DownloadIdCallback callback) {
  if (delegate_) {
    delegate_->GetNextId(std::move(callback));
    return;
  }
  // Posted although the id is known, so that the callback runs after this call has returned.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(std::move(callback), next_id_++));
}

void DownloadManager::DownloadUrl(DownloadUrlParameters parameters) {
  if (shut_down_) {
    return;
  }
  GetNextId(base::BindOnce(&DownloadManager::StartWithId,
                           weak_factory_.GetWeakPtr(), std::move(parameters)));
}

void DownloadManager::StartWithId(DownloadUrlParameters parameters,
                                  uint32_t id) {
  // The id may arrive long after DownloadUrl made its check, so shutdown is tested again. An
  // invalid or already used id ends the request without telling observers.
  if (shut_down_ || id == download::kInvalidDownloadId || items_.count(id)) {
    return;
  }
  auto owned =
      std::make_unique<DownloadItemImpl>(this, id, std::move(parameters));
  DownloadItemImpl* item = owned.get();
  items_.emplace(id, std::move(owned));
  item->Start(base::BindOnce(
      [](base::WeakPtr<DownloadManager> manager, uint32_t id) {
        if (!manager) {
          return;
        }
        download::DownloadItem* item = manager->GetDownload(id);
        for (Observer& observer : manager->observers_) {
          observer.OnDownloadCreated(manager.get(), item);
          // A listener may have removed it.
          if (!manager || !manager->GetDownload(id)) {
            return;
          }
        }
      },
      weak_factory_.GetWeakPtr(), id));
}

download::DownloadItem* DownloadManager::CreateDownloadItem(
    DownloadCreateInfo info) {
  if (shut_down_ || info.id == download::kInvalidDownloadId ||
      items_.count(info.id)) {
    return nullptr;
  }
  // Copied out because `info` is moved from in the next statement.
  const uint32_t id = info.id;
  items_.emplace(id, std::make_unique<DownloadItemImpl>(this, std::move(info)));
  base::WeakPtr<DownloadManager> self = weak_factory_.GetWeakPtr();
  for (Observer& observer : observers_) {
    observer.OnDownloadCreated(this, GetDownload(id));
    if (!self || !GetDownload(id)) {
      return nullptr;
    }
  }
  return GetDownload(id);
}

download::DownloadItem* DownloadManager::GetDownload(uint32_t id) const {
  auto found = items_.find(id);
  return found == items_.end() ? nullptr : found->second.get();
}

void DownloadManager::DetermineTarget(download::DownloadItem* item,
                                      DownloadTargetCallback callback) {
  // True means the delegate has taken over the callback. On false it must have left the callback
  // in place, as it is posted below.
  if (delegate_ && delegate_->DetermineDownloadTarget(item, &callback)) {
    return;
  }
  // Nobody places it: the download is cancelled, as a task of its own.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](DownloadTargetCallback callback) {
                       DownloadTargetInfo target;
                       target.interrupt_reason =
                           download::kInterruptReasonUserCanceled;
                       std::move(callback).Run(std::move(target));
                     },
                     std::move(callback)));
}

void DownloadManager::RemoveItem(download::DownloadItem* item) {
  auto found = items_.find(item->GetId());
  if (found == items_.end() || found->second.get() != item) {
    return;
  }
  // Holds the item past the erase: it is destroyed on return, when GetDownload already gives null
  // for its id.
  std::unique_ptr<download::DownloadItem> owned = std::move(found->second);
  items_.erase(found);
}

}  // namespace content
