#include "src/browser/permission_helper.h"

#include <memory>
#include <utility>

#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/app_permission_manager.h"
#include "src/browser/permission_helper_names.h"

namespace vireo {
namespace {

namespace names = permission_helper_names;

const char kPermissionHelperKey = 0;

}  // namespace

// static
PermissionHelper* PermissionHelper::GetOrCreate(
    content::WebContents* web_contents) {
  if (!web_contents) {
    return nullptr;
  }
  if (PermissionHelper* helper = FromWebContents(web_contents)) {
    return helper;
  }
  auto* helper = new PermissionHelper(web_contents);
  web_contents->SetUserData(&kPermissionHelperKey,
                            std::unique_ptr<PermissionHelper>(helper));
  return helper;
}

// static
PermissionHelper* PermissionHelper::FromWebContents(
    content::WebContents* web_contents) {
  return web_contents ? static_cast<PermissionHelper*>(
                            web_contents->GetUserData(&kPermissionHelperKey))
                      : nullptr;
}

PermissionHelper::PermissionHelper(content::WebContents* web_contents)
    : web_contents_(web_contents) {}

PermissionHelper::~PermissionHelper() = default;

void PermissionHelper::RequestPermission(content::RenderFrameHost* frame,
                                         blink::PermissionType type,
                                         bool user_gesture,
                                         base::Value::Dict details,
                                         Answer answer) {
  content::BrowserContext* context = web_contents_->GetBrowserContext();
  AppPermissionManager* manager =
      context ? static_cast<AppBrowserContext*>(context)->GetPermissionManager()
              : nullptr;
  if (!manager) {
    std::move(answer).Run(false);
    return;
  }
  blink::PermissionDescriptor descriptor;
  descriptor.type = type;
  manager->AskPermission(
      descriptor, frame, web_contents_->GetLastCommittedURL(), user_gesture,
      std::move(details),
      base::BindOnce(
          [](Answer answer, blink::mojom::PermissionStatus status) {
            std::move(answer).Run(status ==
                                  blink::mojom::PermissionStatus::GRANTED);
          },
          std::move(answer)));
}

void PermissionHelper::RequestFullscreenPermission(
    content::RenderFrameHost* frame,
    Answer answer) {
  RequestPermission(frame, blink::PermissionType::FULLSCREEN, false, {},
                    std::move(answer));
}

void PermissionHelper::RequestNotificationPermission(
    content::RenderFrameHost* frame,
    Answer answer) {
  RequestPermission(frame, blink::PermissionType::NOTIFICATIONS, false, {},
                    std::move(answer));
}

void PermissionHelper::RequestPointerLock(bool /*user_gesture*/,
                                          bool /*last_unlocked_by_target*/,
                                          Answer answer) {
  RequestPermission(web_contents_->GetPrimaryMainFrame(),
                    blink::PermissionType::POINTER_LOCK, false, {},
                    std::move(answer));
}

void PermissionHelper::RequestKeyboardLock(bool /*escape_key_locked*/,
                                           Answer answer) {
  RequestPermission(web_contents_->GetPrimaryMainFrame(),
                    blink::PermissionType::KEYBOARD_LOCK, false, {},
                    std::move(answer));
}

void PermissionHelper::RequestOpenExternal(content::RenderFrameHost* frame,
                                           bool user_gesture,
                                           const GURL& url,
                                           Answer answer) {
  base::Value::Dict details;
  details.Set(names::kExternalUrlKey, url.spec());
  RequestPermission(frame, blink::PermissionType::OPEN_EXTERNAL, user_gesture,
                    std::move(details), std::move(answer));
}

void PermissionHelper::RequestMediaAccessPermission(
    const content::MediaStreamRequest& request,
    content::MediaResponseCallback response) {
  base::Value::List kinds;
  if (request.audio_type == names::kDeviceAudioCapture) {
    kinds.Append(names::kAudioKind);
  }
  if (request.video_type == names::kDeviceVideoCapture) {
    kinds.Append(names::kVideoKind);
  }
  base::Value::Dict details;
  details.Set(names::kMediaTypesKey, std::move(kinds));
  details.Set(names::kSecurityOriginKey, request.security_origin.spec());
  // No capture devices here yet: a grant allows the request, and what it
  // captures comes with the devices.
  RequestPermission(web_contents_->GetPrimaryMainFrame(),
                    blink::PermissionType::AUDIO_CAPTURE, false,
                    std::move(details), std::move(response));
}

bool PermissionHelper::CheckMediaAccessPermission(const GURL& origin,
                                                  int32_t media_type) {
  base::Value::Dict details;
  details.Set(names::kSecurityOriginKey, origin.spec());
  details.Set(names::kMediaTypeKey,
              media_type == names::kDeviceAudioCapture   ? names::kAudioKind
              : media_type == names::kDeviceVideoCapture ? names::kVideoKind
                                                         : names::kUnknownKind);
  return Check(media_type == names::kDeviceAudioCapture
                   ? blink::PermissionType::AUDIO_CAPTURE
                   : blink::PermissionType::VIDEO_CAPTURE,
               std::move(details));
}

bool PermissionHelper::CheckSerialPortPermission(const url::Origin& origin) {
  base::Value::Dict details;
  details.Set(names::kSecurityOriginKey, GURL(origin.Serialize()).spec());
  return Check(static_cast<blink::PermissionType>(names::kSerialPermissionType),
               std::move(details));
}

bool PermissionHelper::Check(blink::PermissionType type,
                             base::Value::Dict details) {
  content::BrowserContext* context = web_contents_->GetBrowserContext();
  AppPermissionManager* manager =
      context ? static_cast<AppBrowserContext*>(context)->GetPermissionManager()
              : nullptr;
  return manager &&
         manager->QueryPermission(type, web_contents_->GetPrimaryMainFrame(),
                                  web_contents_->GetLastCommittedURL(),
                                  std::move(details));
}

}  // namespace vireo
