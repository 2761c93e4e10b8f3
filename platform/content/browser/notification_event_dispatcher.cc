#include "platform/base/no_destructor.h"
#include "platform/content/public/browser/platform_notification_service.h"

namespace content {

// static
NotificationEventDispatcher* NotificationEventDispatcher::GetInstance() {
  static base::NoDestructor<NotificationEventDispatcher> dispatcher;
  return dispatcher.get();
}

void NotificationEventDispatcher::DispatchNonPersistentShowEvent(
    const std::string& notification_id) {
  Dispatch(notification_id, "show");
}

void NotificationEventDispatcher::DispatchNonPersistentClickEvent(
    const std::string& notification_id,
    ClickCallback callback) {
  Dispatch(notification_id, "click");
  std::move(callback).Run(true);
}

void NotificationEventDispatcher::DispatchNonPersistentCloseEvent(
    const std::string& notification_id,
    base::OnceClosure callback) {
  Dispatch(notification_id, "close");
  std::move(callback).Run();
}

void NotificationEventDispatcher::Dispatch(const std::string& notification_id,
                                           const std::string& kind) {
  events_.push_back(kind + " " + notification_id);
}

}  // namespace content
