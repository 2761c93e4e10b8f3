/*
 * Owns live platform notifications as raw pointers in a set and passes the platform's reports to
 * their delegates. A click or failure reaches the delegate first, then Destroy has the hub erase
 * and delete the object, whose destructor sends OnDestroyed. Creators get weak pointers, which
 * turn null on deletion.
 */
#include "src/browser/notification_hub.h"

#include <cstdlib>
#include <utility>

#include "src/common/env_vars.h"

namespace vireo {

NotificationContent::NotificationContent() = default;
NotificationContent::NotificationContent(const NotificationContent&) = default;
NotificationContent& NotificationContent::operator=(
    const NotificationContent&) = default;
NotificationContent::~NotificationContent() = default;

PlatformNotification::PlatformNotification(NotificationDelegate* delegate,
                                           NotificationHub* presenter)
    : delegate_(delegate), presenter_(presenter) {}

PlatformNotification::~PlatformNotification() {
  if (delegate_) {
    delegate_->OnDestroyed();
  }
  weak_factory_.InvalidateWeakPtrs();
  delegate_ = nullptr;
  presenter_ = nullptr;
}

void PlatformNotification::NotifyClicked() {
  if (delegate_) {
    delegate_->OnClicked();
  }
  // Deletes this object when the hub still lists it, so no member may be touched afterwards.
  Destroy();
}

void PlatformNotification::NotifyDismissed(bool destroy) {
  if (delegate_) {
    delegate_->OnClosed();
  }
  dismissed_ = true;
  if (destroy) {
    Destroy();
  }
}

void PlatformNotification::NotifyFailed(const std::string& error) {
  if (delegate_) {
    delegate_->OnFailed(error);
  }
  Destroy();
}

void PlatformNotification::Destroy() {
  if (presenter_) {
    presenter_->RemoveNotification(this);
  }
}

NotificationHub::NotificationHub() = default;

NotificationHub::~NotificationHub() {
  // The set is emptied before the deletions, so a delegate that calls RemoveNotification from
  // OnDestroyed finds nothing to erase and cannot cause a second delete or disturb the loop.
  std::set<PlatformNotification*> live = std::move(live_);
  live_.clear();
  for (PlatformNotification* notification : live) {
    delete notification;
  }
}

base::WeakPtr<PlatformNotification> NotificationHub::CreateNotification(
    NotificationDelegate* delegate,
    const std::string& notification_id) {
  PlatformNotification* notification =
      CreatePlatformNotification(delegate).release();
  notification->set_notification_id(notification_id);
  live_.insert(notification);
  return notification->GetWeakPtr();
}

void NotificationHub::RemoveNotification(PlatformNotification* notification) {
  // Erasing before deleting makes a nested call for the same pointer do nothing.
  if (live_.erase(notification)) {
    delete notification;
  }
}

void NotificationHub::CloseNotificationWithId(
    const std::string& notification_id) {
  for (PlatformNotification* notification : live_) {
    if (notification->notification_id() == notification_id) {
      notification->Dismiss();
      // Deleted now: the hub is its only owner, so keeping it out of the
      // set would leak it (and a page's delegate with it).
      RemoveNotification(notification);
      // The erase invalidated the loop's iterator, so the loop must end here.
      return;
    }
  }
}

bool NotificationDebugLogging() {
  // Being set is enough, so a value of 0 also turns logging on; the static keeps the first answer.
  static const bool enabled = std::getenv(kNotificationDebugVariable);
  return enabled;
}

}  // namespace vireo
