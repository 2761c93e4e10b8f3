#ifndef PLATFORM_BLINK_RENDERER_PAGE_NOTIFICATIONS_H_
#define PLATFORM_BLINK_RENDERER_PAGE_NOTIFICATIONS_H_

#include <v8-context.h>
#include <v8-function.h>
#include <v8-persistent-handle.h>

#include <memory>
#include <string>

#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/notifications/notification_service_ipc.h"
#include "platform/mojo/bindings/associated.h"

namespace blink {

class WebLocalFrame;

// The page's `Notification` class of one frame's main world, over the
// frame's notification interface: the page's notifications go to the
// browser with their icon loaded and decoded here, and their show, click
// and close events come back to the page's objects. The interface is bound
// on the first notification. Lives with its frame, on its thread.
class PageNotifications {
 public:
  explicit PageNotifications(WebLocalFrame* frame);
  PageNotifications(const PageNotifications&) = delete;
  PageNotifications& operator=(const PageNotifications&) = delete;
  ~PageNotifications();

  // Puts `Notification` on the main world's global; the page's earlier
  // notifications hear nothing more.
  void InstallNotificationClass(v8::Local<v8::Context> context);
  // The document's contexts go.
  void Reset();

 private:
  static void ShowCallback(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void CloseCallback(const v8::FunctionCallbackInfo<v8::Value>& info);
  // The permission's state, asked of the browser as the page reads it.
  static void PermissionCallback(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  // Asks the browser for the permission; calls its argument with the state.
  static void RequestCallback(const v8::FunctionCallbackInfo<v8::Value>& info);
  void OnPermission(std::unique_ptr<v8::Global<v8::Function>> resolve,
                    mojom::NotificationPermission permission);

  bool EnsureService();
  void AwaitEvent();
  void OnEvent(const std::string& token, mojom::NotificationEvent event);
  // The decoded icon at `url` (relative to the document), as BGRA rows.
  void LoadIcon(const std::string& url, mojom::NotificationRequest* request);

  WebLocalFrame* const frame_;
  v8::Global<v8::Context> context_;
  v8::Global<v8::Function> dispatch_;
  mojo::AssociatedRemote<mojom::NotificationService> service_;
  base::WeakPtrFactory<PageNotifications> weak_factory_{this};
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_NOTIFICATIONS_H_
