/*
 * Shows a page's notifications for one frame and carries their events back to it. The frame is
 * held as a process id and a routing id and looked up again in each call, so a frame that has gone
 * turns up as null instead of a stale pointer. Displaying records the token's id and registers a
 * listener under that id. The listener leads to OnEvent, which queues the event. Both OnEvent and
 * AwaitNotificationEvent end in Flush, which pairs one queued event with one waiting callback,
 * whichever came first. The permission calls stand apart from this and go to the browser context's
 * delegate.
 */
#include "platform/content/browser/notification_service_host.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/blink/public/common/notifications/platform_notification_data.h"
#include "platform/content/public/browser/browser_context.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/browser/permission_controller_delegate.h"
#include "platform/content/public/browser/platform_notification_service.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/common/content_client.h"

namespace content {
namespace {

PlatformNotificationService* ServiceOf(RenderFrameHost* frame) {
  // The content client may be null, and so may its browser side; either gives a null service,
  // which callers must check. The frame itself is dereferenced and must not be null.
  ContentBrowserClient* client =
      GetContentClient() ? GetContentClient()->browser() : nullptr;
  return client ? client->GetPlatformNotificationService(
                      frame->GetProcess()->GetBrowserContext())
                : nullptr;
}

// The renderer's BGRA rows as a bitmap; empty when they do not fit the
// size they claim.
SkBitmap IconOf(const blink::mojom::NotificationRequest& request) {
  SkBitmap icon;
  // Widening the width first keeps the product out of 32 bits, where 65536 by 65536 would wrap to
  // 0. A 16 by 16 icon must bring exactly 16 * 16 * 4 = 1024 bytes, and a zero side gives no icon.
  const uint64_t size = uint64_t{request.icon_width} * request.icon_height * 4;
  if (size == 0 || size != request.icon_pixels.size() ||
      !icon.tryAllocN32PixelsUninitialized(
          static_cast<int>(request.icon_width),
          static_cast<int>(request.icon_height), false)) {
    return SkBitmap();
  }
  auto* rows = static_cast<uint8_t*>(icon.getPixels());
  const size_t row = size_t{request.icon_width} * 4;
  // The source rows are packed, while the bitmap's rows start rowBytes() apart, which may be more
  // than width * 4. Copying row by row keeps the two strides independent.
  for (uint32_t y = 0; y < request.icon_height; ++y) {
    std::memcpy(rows + y * icon.rowBytes(),
                request.icon_pixels.data() + y * row, row);
  }
  return icon;
}

// Accepts a null frame and passes the null on, so one check of the result tells the caller that
// both the frame and the delegate exist.
PermissionControllerDelegate* PermissionsOf(RenderFrameHost* frame) {
  BrowserContext* context =
      frame ? frame->GetProcess()->GetBrowserContext() : nullptr;
  return context ? context->GetPermissionControllerDelegate() : nullptr;
}

blink::mojom::NotificationPermission PagePermission(
    blink::mojom::PermissionStatus status) {
  switch (status) {
    case blink::mojom::PermissionStatus::GRANTED:
      return blink::mojom::NotificationPermission::kGranted;
    case blink::mojom::PermissionStatus::DENIED:
      return blink::mojom::NotificationPermission::kDenied;
    // Whatever is neither granted nor denied reaches the page as default, so it sees just three
    // answers.
    default:
      return blink::mojom::NotificationPermission::kDefault;
  }
}

blink::PermissionDescriptor NotificationsDescriptor() {
  blink::PermissionDescriptor descriptor;
  descriptor.type = blink::PermissionType::NOTIFICATIONS;
  return descriptor;
}

}  // namespace

NotificationServiceHost::NotificationServiceHost(
    RenderFrameHost* frame,
    mojo::PendingAssociatedEndpoint endpoint)
    : process_id_(frame->GetProcess()->GetID()),
      routing_id_(frame->GetRoutingID()) {
  // The counter is shared by all hosts and has no lock, so hosts must be made on one thread. The
  // first host gets serial 1.
  static int last_serial = 0;
  serial_ = ++last_serial;
  receiver_.Bind(
      mojo::PendingAssociatedReceiver<blink::mojom::NotificationService>(
          std::move(endpoint)));
  // The document went: its notifications' events have nobody to reach.
  receiver_.set_disconnect_handler(base::BindOnce(
      [](NotificationServiceHost* self) {
        // The unretained pointer holds because receiver_ is a member and its handler goes with it.
        self->receiver_.reset();
        // Listeners registered with the dispatcher hold weak pointers, so from here on they no
        // longer reach OnEvent and cannot refill the queue cleared below.
        self->weak_factory_.InvalidateWeakPtrs();
        self->events_.clear();
        self->waiting_.Reset();
      },
      base::Unretained(this)));
}

NotificationServiceHost::~NotificationServiceHost() = default;

// static
std::string NotificationServiceHost::MakeNotificationId(
    const std::string& origin,
    const std::string& tag,
    const std::string& token) {
  // The digit keeps a tag from being mistaken for a token: with origin O, the tag "mail" gives
  // "n#O#1mail", while an untagged notification with token "3.7" gives "n#O#03.7". A tag equal to
  // "3.7" gives "n#O#13.7" and stays distinct.
  return "n#" + origin + "#" + (tag.empty() ? "0" + token : "1" + tag);
}

void NotificationServiceHost::DisplayNonPersistentNotification(
    const std::string& token,
    const blink::mojom::NotificationRequest& request) {
  RenderFrameHost* frame = RenderFrameHost::FromID(process_id_, routing_id_);
  PlatformNotificationService* service = frame ? ServiceOf(frame) : nullptr;
  // Nothing has been recorded yet at this point, so leaving here needs no undoing.
  if (!service) {
    return;
  }
  const GURL document_url = frame->GetLastCommittedURL();
  const url::Origin origin = url::Origin::Create(document_url);
  // An untagged notification's token is this interface's own: unique in
  // the browser with the interface's serial number.
  const std::string id = MakeNotificationId(
      origin.Serialize(), request.tag, std::to_string(serial_) + "." + token);
  // The id and the listener are in place before the service is asked to show anything, so an event
  // raised during that call already has its way back. Tagged notifications of one origin share an
  // id whatever their token or frame, since the serial enters through the token alone.
  ids_[token] = id;
  NotificationEventDispatcher::GetInstance()
      ->RegisterNonPersistentNotificationListener(
          id, base::BindRepeating(&NotificationServiceHost::OnEvent,
                                  weak_factory_.GetWeakPtr(), token));
  blink::PlatformNotificationData data;
  data.title = base::UTF8ToUTF16(request.title);
  data.body = base::UTF8ToUTF16(request.body);
  data.tag = request.tag;
  data.icon = GURL(request.icon_url);
  data.silent = request.silent;
  data.require_interaction = request.require_interaction;
  blink::NotificationResources resources;
  // An icon that fails its checks becomes an empty bitmap; the notification is shown all the same.
  resources.notification_icon = IconOf(request);
  service->DisplayNotification(frame, id, GURL(origin.Serialize()),
                               document_url, data, resources);
}

void NotificationServiceHost::CloseNonPersistentNotification(
    const std::string& token) {
  auto found = ids_.find(token);
  if (found == ids_.end()) {
    return;
  }
  // Copied out because erasing the entry destroys the string it refers to.
  const std::string id = found->second;
  ids_.erase(found);
  // The listener is removed first, and also when the frame or the service is gone and there is
  // nothing left to close.
  NotificationEventDispatcher::GetInstance()
      ->UnregisterNonPersistentNotificationListener(id);
  RenderFrameHost* frame = RenderFrameHost::FromID(process_id_, routing_id_);
  if (PlatformNotificationService* service =
          frame ? ServiceOf(frame) : nullptr) {
    service->CloseNotification(id);
  }
}

void NotificationServiceHost::AwaitNotificationEvent(EventCallback callback) {
  // There is one waiting slot. Flush runs at once because events may have queued up while no
  // callback was waiting.
  waiting_ = std::move(callback);
  Flush();
}

void NotificationServiceHost::GetPermissionStatus(PermissionCallback callback) {
  RenderFrameHost* frame = RenderFrameHost::FromID(process_id_, routing_id_);
  PermissionControllerDelegate* permissions = PermissionsOf(frame);
  // A missing frame or delegate still gets an answer, and that answer is denied.
  std::move(callback).Run(permissions
                              ? PagePermission(permissions->StatusForFrame(
                                    NotificationsDescriptor(), frame))
                              : blink::mojom::NotificationPermission::kDenied);
}

void NotificationServiceHost::RequestPermission(PermissionCallback callback) {
  RenderFrameHost* frame = RenderFrameHost::FromID(process_id_, routing_id_);
  PermissionControllerDelegate* permissions = PermissionsOf(frame);
  // This check covers the frame too, since PermissionsOf gives null for a null frame; the
  // dereference below relies on it.
  if (!permissions) {
    std::move(callback).Run(blink::mojom::NotificationPermission::kDenied);
    return;
  }
  PermissionRequestDescription description;
  description.permissions.push_back(NotificationsDescriptor());
  description.requesting_origin =
      GURL(url::Origin::Create(frame->GetLastCommittedURL()).Serialize());
  // The reply captures just the page's callback and nothing of this host, so it may run after the
  // host is gone.
  permissions->AskPermissions(
      frame, description,
      base::BindOnce(
          [](PermissionCallback callback,
             const std::vector<blink::mojom::PermissionStatus>& statuses) {
            // One permission was asked for, so the first status is the answer; an empty list
            // counts as denied.
            std::move(callback).Run(
                statuses.empty() ? blink::mojom::NotificationPermission::kDenied
                                 : PagePermission(statuses.front()));
          },
          std::move(callback)));
}

void NotificationServiceHost::OnEvent(const std::string& token,
                                      blink::mojom::NotificationEvent event) {
  // Close and error end a notification, so its token is forgotten and a later close request for it
  // does nothing. The event itself is still queued for the page.
  if (event == blink::mojom::NotificationEvent::kClose ||
      event == blink::mojom::NotificationEvent::kError) {
    ids_.erase(token);
  }
  events_.emplace_back(token, event);
  Flush();
}

void NotificationServiceHost::Flush() {
  if (!waiting_ || events_.empty()) {
    return;
  }
  // The event leaves the queue before the callback runs, so a callback that leads back here finds
  // the next event and not this one. One wait takes one event: with two queued, the second stays
  // until the page asks again.
  auto [token, event] = std::move(events_.front());
  events_.pop_front();
  std::move(waiting_).Run(token, event);
}

}  // namespace content
