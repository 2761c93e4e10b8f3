#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_DOWNLOAD_MANAGER_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_DOWNLOAD_MANAGER_H_

#include "platform/base/observer_list.h"
#include "platform/base/observer_list_types.h"

namespace content {

class DownloadManager;

// The downloads of one browser context. This build keeps only its
// observers: no download is made yet. Lives on the UI thread.
class DownloadManager {
 public:
  class Observer : public base::CheckedObserver {
   public:
    // The manager is going; observers stop observing.
    virtual void ManagerGoingDown(DownloadManager* /*manager*/) {}
  };

  DownloadManager();
  DownloadManager(const DownloadManager&) = delete;
  DownloadManager& operator=(const DownloadManager&) = delete;
  ~DownloadManager();

  void AddObserver(Observer* observer);
  void RemoveObserver(Observer* observer);
  // Tells the observers once; later calls do nothing.
  void Shutdown();
  bool is_shut_down() const { return shut_down_; }

 private:
  base::ObserverList<Observer> observers_;
  bool shut_down_ = false;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_DOWNLOAD_MANAGER_H_
