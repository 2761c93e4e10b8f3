#ifndef PLATFORM_BLINK_PUBLIC_COMMON_NOTIFICATIONS_NOTIFICATION_SERVICE_IPC_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_NOTIFICATIONS_NOTIFICATION_SERVICE_IPC_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/mojo/bindings/validation.h"

namespace blink::mojom {

// What became of a page's notification.
enum class NotificationEvent : uint32_t {
  kShow = 0,
  kClick = 1,
  kClose = 2,
  // Not shown: the page may not show notifications.
  kError = 3,
};
inline constexpr uint32_t kNotificationEventCount = 4;

// The page's notification permission, as the browser answers it.
enum class NotificationPermission : uint32_t {
  kGranted = 0,
  kDenied = 1,
  kDefault = 2,
};
inline constexpr uint32_t kNotificationPermissionCount = 3;

// A page notification as the frame sends it: its texts, options and the
// icon the renderer decoded (BGRA rows, empty when none).
struct NotificationRequest {
  std::string title;
  std::string body;
  std::string icon_url;
  std::string tag;
  bool silent = false;
  bool require_interaction = false;
  uint32_t icon_width = 0;
  uint32_t icon_height = 0;
  std::vector<uint8_t> icon_pixels;
};

// From a renderer frame to the browser, channel-associated and asked in
// the frame's name. A notification is known to the frame by its token; the
// browser forms its id from the frame's origin and the tag (or the token).
//
//   0 DisplayNonPersistentNotification(string token,
//                                      NotificationRequest request)
//   1 CloseNonPersistentNotification(string token)
//   2 AwaitNotificationEvent() => (string token, NotificationEvent event)
//   3 GetPermissionStatus() => (NotificationPermission status)   [sync]
//   4 RequestPermission() => (NotificationPermission status)
//
// The frame keeps one event request outstanding: each answer carries the
// oldest event not yet told, and the frame asks again.
class NotificationService {
 public:
  static constexpr const char* Name_ = "blink.mojom.NotificationService";
  static const mojo::InterfaceDefinition& Definition_();
  class Proxy_;
  class Stub_;

  static constexpr uint32_t kDisplayId = mojo::HashMethodId(
      "blink.mojom.NotificationService.DisplayNonPersistentNotification");
  static constexpr uint32_t kCloseId = mojo::HashMethodId(
      "blink.mojom.NotificationService.CloseNonPersistentNotification");
  static constexpr uint32_t kAwaitEventId = mojo::HashMethodId(
      "blink.mojom.NotificationService.AwaitNotificationEvent");
  static constexpr uint32_t kGetPermissionId =
      mojo::HashMethodId("blink.mojom.NotificationService.GetPermissionStatus");
  static constexpr uint32_t kRequestPermissionId =
      mojo::HashMethodId("blink.mojom.NotificationService.RequestPermission");
  static_assert(kDisplayId != kCloseId && kDisplayId != kAwaitEventId &&
                kCloseId != kAwaitEventId);
  static_assert(kGetPermissionId != kRequestPermissionId &&
                kGetPermissionId != kDisplayId &&
                kGetPermissionId != kCloseId &&
                kGetPermissionId != kAwaitEventId &&
                kRequestPermissionId != kDisplayId &&
                kRequestPermissionId != kCloseId &&
                kRequestPermissionId != kAwaitEventId);

  using EventCallback =
      base::OnceCallback<void(const std::string&, NotificationEvent)>;
  using PermissionCallback = base::OnceCallback<void(NotificationPermission)>;

  virtual ~NotificationService() = default;

  virtual void DisplayNonPersistentNotification(
      const std::string& token,
      const NotificationRequest& request) = 0;
  virtual void CloseNonPersistentNotification(const std::string& token) = 0;
  virtual void AwaitNotificationEvent(EventCallback callback) = 0;
  virtual void GetPermissionStatus(PermissionCallback callback) = 0;
  // The blocking form; false when no answer came.
  virtual bool GetPermissionStatus(NotificationPermission* status);
  virtual void RequestPermission(PermissionCallback callback) = 0;
};

class NotificationService::Proxy_ : public NotificationService {
 public:
  explicit Proxy_(mojo::EndpointClient* client) : client_(client) {}

  void DisplayNonPersistentNotification(
      const std::string& token,
      const NotificationRequest& request) override;
  void CloseNonPersistentNotification(const std::string& token) override;
  void AwaitNotificationEvent(EventCallback callback) override;
  void GetPermissionStatus(PermissionCallback callback) override;
  bool GetPermissionStatus(NotificationPermission* status) override;
  void RequestPermission(PermissionCallback callback) override;

 private:
  mojo::EndpointClient* const client_;  // Outlives the proxy.
};

class NotificationService::Stub_ : public mojo::EndpointClient::Stub {
 public:
  explicit Stub_(NotificationService* impl) : impl_(impl) {}
  NotificationService* impl() const { return impl_; }

  bool Accept(mojo::Message* message,
              std::unique_ptr<mojo::MessageResponder> responder) override;

 private:
  NotificationService* const impl_;  // Outlives the stub's bindings.
};

}  // namespace blink::mojom

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_NOTIFICATIONS_NOTIFICATION_SERVICE_IPC_H_
