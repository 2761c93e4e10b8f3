#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_PLATFORM_NOTIFICATION_SERVICE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_PLATFORM_NOTIFICATION_SERVICE_H_

#include <map>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/time/time.h"
#include "platform/blink/public/common/notifications/notification_service_ipc.h"
#include "platform/blink/public/common/notifications/platform_notification_data.h"
#include "platform/network/url/gurl.h"

namespace content {

class RenderFrameHost;

// What the embedder does with pages' notifications. UI thread.
class PlatformNotificationService {
 public:
  virtual ~PlatformNotificationService() = default;

  // A page's notification, shown under `notification_id` (the engine forms
  // it from the origin and the tag).
  virtual void DisplayNotification(
      RenderFrameHost* frame,
      const std::string& notification_id,
      const GURL& origin,
      const GURL& document_url,
      const blink::PlatformNotificationData& data,
      const blink::NotificationResources& resources) = 0;
  virtual void CloseNotification(const std::string& notification_id) = 0;
  virtual base::Time ReadNextTriggerTimestamp() = 0;
};

// Delivers a notification's events to the page that showed it. UI thread.
class NotificationEventDispatcher {
 public:
  using ClickCallback = base::OnceCallback<void(bool /*handled*/)>;
  using Listener =
      base::RepeatingCallback<void(blink::mojom::NotificationEvent)>;

  static NotificationEventDispatcher* GetInstance();

  // The frame that shows the notification `notification_id` hears its
  // events until its close event, or until it unregisters; a frame that
  // shows the same id again takes it over.
  void RegisterNonPersistentNotificationListener(
      const std::string& notification_id,
      Listener listener);
  void UnregisterNonPersistentNotificationListener(
      const std::string& notification_id);

  // The page that showed it is told; every event is journalled too.
  void DispatchNonPersistentShowEvent(const std::string& notification_id);
  void DispatchNonPersistentClickEvent(const std::string& notification_id,
                                       ClickCallback callback);
  void DispatchNonPersistentCloseEvent(const std::string& notification_id,
                                       base::OnceClosure callback);
  // The notification was refused: the page hears `error`, nothing more.
  void DispatchNonPersistentErrorEvent(const std::string& notification_id);

#if defined(VIREO_TESTING)
  // Every event dispatched, oldest first: "<kind> <id>".
  const std::vector<std::string>& events_for_testing() const {
    return events_;
  }
#endif

 private:
  void Dispatch(const std::string& notification_id,
                blink::mojom::NotificationEvent event,
                const std::string& kind);

  std::vector<std::string> events_;
  std::map<std::string, Listener> listeners_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_PLATFORM_NOTIFICATION_SERVICE_H_
