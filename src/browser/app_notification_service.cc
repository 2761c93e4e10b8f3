/*
 * Carries a page's notification from the engine to the presenter and sends its events back.
 * Display creates the notification hidden, with a delegate bound to its id, and then asks for
 * permission; only the answer fills in the content and shows it. Between the two steps the
 * notification is held by weak pointer, since it may go away while the answer is awaited. The id
 * is the one key throughout: it closes, replaces and addresses events.
 */
#include "src/browser/app_notification_service.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback_helpers.h"
#include "src/browser/app_browser_client.h"

namespace vireo {
namespace {

// What the permission answer needs to show the notification.
struct ShowRequest {
  std::string notification_id;
  // Weak, because the presenter side may drop the notification before the answer comes.
  base::WeakPtr<PlatformNotification> notification;
  // Copied from the resources along with the data, so the request outlives the engine's call.
  SkBitmap icon;
  blink::PlatformNotificationData data;
};

// Ends the display step in one of three ways: nothing when the notification is already gone, an
// error event and removal when refused, else the filled-in content is shown.
void OnPermissionAnswer(ShowRequest request, bool silenced, bool granted) {
  PlatformNotification* notification = request.notification.get();
  if (!notification) {
    return;
  }
  if (!granted) {
    // Deleted unseen; the page hears that it was refused.
    content::NotificationEventDispatcher::GetInstance()
        ->DispatchNonPersistentErrorEvent(request.notification_id);
    notification->Destroy();
    return;
  }
  NotificationContent content;
  content.title = request.data.title;
  content.message = request.data.body;
  content.tag = request.data.tag;
  content.icon_url = request.data.icon;
  content.icon = request.icon;
  // Either side can silence it: the permission answer or the page's own data.
  content.silent = silenced || request.data.silent;
  content.has_reply = false;
  if (request.data.require_interaction) {
    content.timeout_type = u"never";
  }
  notification->Show(content);
}

}  // namespace

AppNotificationService::AppNotificationService(AppBrowserClient* browser_client)
    : browser_client_(browser_client) {}

AppNotificationService::~AppNotificationService() = default;

void AppNotificationService::DisplayNotification(
    content::RenderFrameHost* frame,
    const std::string& notification_id,
    const GURL& /*origin*/,
    const GURL& /*document_url*/,
    const blink::PlatformNotificationData& data,
    const blink::NotificationResources& resources) {
  NotificationHub* presenter = browser_client_->GetPlatformNotificationHelper();
  if (!presenter) {
    return;
  }
  // A notification the page showed before under the same id goes first.
  presenter->CloseNotificationWithId(notification_id);
  // The delegate is not kept here: it lives on the heap until OnDestroyed() deletes it.
  base::WeakPtr<PlatformNotification> notification =
      presenter->CreateNotification(
          new WebNotificationDelegate(notification_id), notification_id);
  if (!notification) {
    return;
  }
  // The callback owns copies of all it needs and does not refer to this service.
  browser_client_->ForwardToPermissionHelper(
      frame, base::BindOnce(&OnPermissionAnswer,
                            ShowRequest{notification_id, notification,
                                        resources.notification_icon, data}));
}

void AppNotificationService::CloseNotification(
    const std::string& notification_id) {
  if (NotificationHub* presenter =
          browser_client_->GetPlatformNotificationHelper()) {
    presenter->CloseNotificationWithId(notification_id);
  }
}

base::Time AppNotificationService::ReadNextTriggerTimestamp() {
  // The latest possible time, so no trigger ever falls due.
  return base::Time::Max();
}

WebNotificationDelegate::WebNotificationDelegate(std::string notification_id)
    : notification_id_(std::move(notification_id)) {}

WebNotificationDelegate::~WebNotificationDelegate() = default;

void WebNotificationDelegate::OnShown() {
  content::NotificationEventDispatcher::GetInstance()
      ->DispatchNonPersistentShowEvent(notification_id_);
}

void WebNotificationDelegate::OnClicked() {
  content::NotificationEventDispatcher::GetInstance()
      ->DispatchNonPersistentClickEvent(notification_id_, base::DoNothing());
}

void WebNotificationDelegate::OnClosed() {
  content::NotificationEventDispatcher::GetInstance()
      ->DispatchNonPersistentCloseEvent(notification_id_, base::DoNothing());
}

void WebNotificationDelegate::OnDestroyed() {
  // Must stay the last act, as no member may be touched afterwards; the private destructor keeps
  // others from deleting the delegate.
  delete this;
}

}  // namespace vireo
