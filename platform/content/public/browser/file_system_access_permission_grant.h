#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_FILE_SYSTEM_ACCESS_PERMISSION_GRANT_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_FILE_SYSTEM_ACCESS_PERMISSION_GRANT_H_

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/ref_counted.h"

namespace content {

// One permission of a page's file-system access handle (reading or
// writing one path), shared by the engine and the embedder's store.
// Observers hear each change of its status. Lives on the UI thread.
class FileSystemAccessPermissionGrant
    : public base::RefCounted<FileSystemAccessPermissionGrant> {
 public:
  // The engine's permission statuses.
  enum class Status : int32_t { kGranted = 0, kDenied = 1, kAsk = 2 };
  // How a request for the permission ended, numbered as the engine does.
  enum class Outcome : int32_t {
    kInvalidFrame = 1,
    kNoUserActivation = 2,
    kThirdPartyContext = 3,
    kUserGranted = 4,
    kUserDenied = 5,
    kRequestAborted = 7,
  };
  // Whether a request needs the frame's transient activation (0) or not
  // (any other value).
  static constexpr int32_t kActivationRequired = 0;

  class Observer {
   public:
    virtual void OnPermissionStatusChanged() = 0;

   protected:
    virtual ~Observer() = default;
  };

  using RequestCallback = base::OnceCallback<void(Outcome)>;

  FileSystemAccessPermissionGrant(const FileSystemAccessPermissionGrant&) =
      delete;
  FileSystemAccessPermissionGrant& operator=(
      const FileSystemAccessPermissionGrant&) = delete;

  virtual Status GetStatus() = 0;
  // Asks to upgrade the status for the frame `frame_id` (process, routing
  // id); `callback` runs once.
  virtual void RequestPermission(std::pair<int, int> frame_id,
                                 int32_t user_activation_state,
                                 RequestCallback callback) = 0;

  void AddObserver(Observer* observer) { observers_.push_back(observer); }
  void RemoveObserver(Observer* observer) {
    observers_.erase(
        std::remove(observers_.begin(), observers_.end(), observer),
        observers_.end());
  }

 protected:
  friend class base::RefCounted<FileSystemAccessPermissionGrant>;
  FileSystemAccessPermissionGrant() = default;
  virtual ~FileSystemAccessPermissionGrant() = default;

  void NotifyPermissionStatusChanged() {
    // A copy: an observer may leave while it hears.
    std::vector<Observer*> observers = observers_;
    for (Observer* observer : observers) {
      observer->OnPermissionStatusChanged();
    }
  }

 private:
  std::vector<Observer*> observers_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_FILE_SYSTEM_ACCESS_PERMISSION_GRANT_H_
