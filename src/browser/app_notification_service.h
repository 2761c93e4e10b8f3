#ifndef SRC_BROWSER_APP_NOTIFICATION_SERVICE_H_
#define SRC_BROWSER_APP_NOTIFICATION_SERVICE_H_

#include <string>

#include "platform/content/public/browser/platform_notification_service.h"
#include "src/browser/notification_hub.h"

namespace vireo {

class AppBrowserClient;

// Shows pages' notifications through the browser client's presenter, once
// the page's permission step allowed them, and tells the page what became
// of them. Made by the browser client on the engine's first request. UI
// thread only.
class AppNotificationService : public content::PlatformNotificationService {
 public:
  explicit AppNotificationService(AppBrowserClient* browser_client);
  AppNotificationService(const AppNotificationService&) = delete;
  AppNotificationService& operator=(const AppNotificationService&) = delete;
  ~AppNotificationService() override;

  // content::PlatformNotificationService:
  void DisplayNotification(
      content::RenderFrameHost* frame,
      const std::string& notification_id,
      const GURL& origin,
      const GURL& document_url,
      const blink::PlatformNotificationData& data,
      const blink::NotificationResources& resources) override;
  void CloseNotification(const std::string& notification_id) override;
  // No notification is ever scheduled.
  base::Time ReadNextTriggerTimestamp() override;

 private:
  AppBrowserClient* const browser_client_;  // Owns this service.
};

// The delegate of one page notification: tells the page's event
// dispatcher, and deletes itself when its notification goes.
class WebNotificationDelegate : public NotificationDelegate {
 public:
  explicit WebNotificationDelegate(std::string notification_id);

  // NotificationDelegate:
  void OnShown() override;
  void OnClicked() override;
  void OnClosed() override;
  void OnDestroyed() override;

 private:
  ~WebNotificationDelegate() override;

  const std::string notification_id_;
};

}  // namespace vireo

#endif  // SRC_BROWSER_APP_NOTIFICATION_SERVICE_H_
