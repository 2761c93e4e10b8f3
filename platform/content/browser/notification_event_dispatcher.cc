/*
 * Routes show, click, close and error events of notifications to the listener registered under the
 * notification's id. Every dispatch is logged first, then the listener is run at once on the
 * caller's stack. A close or an error also ends the registration.
 */
#include <utility>

#include "platform/base/no_destructor.h"
#include "platform/content/public/browser/platform_notification_service.h"

namespace content {

// static
NotificationEventDispatcher* NotificationEventDispatcher::GetInstance() {
  static base::NoDestructor<NotificationEventDispatcher> dispatcher;
  return dispatcher.get();
}

void NotificationEventDispatcher::RegisterNonPersistentNotificationListener(
    const std::string& notification_id,
    Listener listener) {
  // An id has one listener: registering again replaces the former without telling it.
  listeners_[notification_id] = std::move(listener);
}

void NotificationEventDispatcher::UnregisterNonPersistentNotificationListener(
    const std::string& notification_id) {
  listeners_.erase(notification_id);
}

void NotificationEventDispatcher::DispatchNonPersistentShowEvent(
    const std::string& notification_id) {
  Dispatch(notification_id, blink::mojom::NotificationEvent::kShow, "show");
}

void NotificationEventDispatcher::DispatchNonPersistentClickEvent(
    const std::string& notification_id,
    ClickCallback callback) {
  Dispatch(notification_id, blink::mojom::NotificationEvent::kClick, "click");
  // Runs after the listener and reports true even when no listener was found.
  std::move(callback).Run(true);
}

void NotificationEventDispatcher::DispatchNonPersistentCloseEvent(
    const std::string& notification_id,
    base::OnceClosure callback) {
  Dispatch(notification_id, blink::mojom::NotificationEvent::kClose, "close");
  std::move(callback).Run();
}

void NotificationEventDispatcher::DispatchNonPersistentErrorEvent(
    const std::string& notification_id) {
  Dispatch(notification_id, blink::mojom::NotificationEvent::kError, "error");
}

void NotificationEventDispatcher::Dispatch(
    const std::string& notification_id,
    blink::mojom::NotificationEvent event,
    const std::string& kind) {
  // Logged before the lookup, so events nobody listens to appear too, as in "click n1".
  events_.push_back(kind + " " + notification_id);
  auto found = listeners_.find(notification_id);
  if (found == listeners_.end()) {
    return;
  }
  // Copied because the map's own listener may be erased below, or by the listener itself when it
  // unregisters while running.
  Listener listener = found->second;
  // A closed or refused notification tells nothing more.
  if (event == blink::mojom::NotificationEvent::kClose ||
      event == blink::mojom::NotificationEvent::kError) {
    // Erased before the run, so a listener that registers the same id again from inside keeps its
    // new registration.
    listeners_.erase(found);
  }
  listener.Run(event);
}

}  // namespace content
