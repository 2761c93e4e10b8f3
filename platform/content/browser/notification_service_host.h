#ifndef PLATFORM_CONTENT_BROWSER_NOTIFICATION_SERVICE_HOST_H_
#define PLATFORM_CONTENT_BROWSER_NOTIFICATION_SERVICE_HOST_H_

#include <deque>
#include <map>
#include <string>
#include <utility>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/notifications/notification_service_ipc.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/mojo/bindings/pending.h"

namespace content {

class RenderFrameHost;

// A frame's notification interface: shows the page's notifications through
// the embedder's notification service, and queues their events until the
// frame asks for the next. Owned by its frame host, which makes a new one
// for each document's request. UI thread.
class NotificationServiceHost : public blink::mojom::NotificationService {
 public:
  NotificationServiceHost(RenderFrameHost* frame,
                          mojo::PendingAssociatedEndpoint endpoint);
  ~NotificationServiceHost() override;
  NotificationServiceHost(const NotificationServiceHost&) = delete;
  NotificationServiceHost& operator=(const NotificationServiceHost&) = delete;

  // The id the engine forms for a page's notification: from the origin and
  // the tag, or the frame's token when untagged.
  static std::string MakeNotificationId(const std::string& origin,
                                        const std::string& tag,
                                        const std::string& token);

  // blink::mojom::NotificationService:
  void DisplayNonPersistentNotification(
      const std::string& token,
      const blink::mojom::NotificationRequest& request) override;
  void CloseNonPersistentNotification(const std::string& token) override;
  void AwaitNotificationEvent(EventCallback callback) override;
  // The permission as the browser context's permission delegate answers
  // it: its status question, and its request (which may ask the user).
  void GetPermissionStatus(PermissionCallback callback) override;
  void RequestPermission(PermissionCallback callback) override;
  using blink::mojom::NotificationService::GetPermissionStatus;

  // An event of the notification shown under `token`.
  void OnEvent(const std::string& token, blink::mojom::NotificationEvent event);

 private:
  void Flush();

  const int process_id_;
  const int routing_id_;
  int serial_ = 0;
  mojo::AssociatedReceiver<blink::mojom::NotificationService> receiver_{this};
  // Token -> the id its notification was shown under.
  std::map<std::string, std::string> ids_;
  std::deque<std::pair<std::string, blink::mojom::NotificationEvent>> events_;
  EventCallback waiting_;
  base::WeakPtrFactory<NotificationServiceHost> weak_factory_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_NOTIFICATION_SERVICE_HOST_H_
