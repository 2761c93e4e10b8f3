#include "platform/content/public/browser/download_manager.h"

namespace content {

DownloadManager::DownloadManager() = default;
DownloadManager::~DownloadManager() = default;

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
  shut_down_ = true;
  for (Observer& observer : observers_) {
    observer.ManagerGoingDown(this);
  }
}

}  // namespace content
