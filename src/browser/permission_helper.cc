/*
 * Answers whether a page may use a browser feature by asking the permission manager of the
 * contents' browser context. Requests take a callback and end in RequestPermission, which turns
 * the manager's status into a yes or no; checks return at once and end in Check. Without a manager
 * both paths say no. A media request has a second stage: once it is granted,
 * HandleMediaAccessResult picks a route from the stream types and either supplies devices or hands
 * the request on.
 */
#include "src/browser/permission_helper.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/callback_helpers.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/string_split.h"
#include "platform/content/browser/media/desktop_capture.h"
#include "platform/content/public/browser/media_devices_controller.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/app_media_capture_dispatcher.h"
#include "src/browser/app_permission_manager.h"
#include "src/browser/permission_helper_names.h"

namespace vireo {
namespace {

namespace names = permission_helper_names;

// Only the address is used, as the user-data key; the value is never read.
const char kPermissionHelperKey = 0;

}  // namespace

// static
PermissionHelper* PermissionHelper::GetOrCreate(
    content::WebContents* web_contents) {
  if (!web_contents) {
    return nullptr;
  }
  // Storing a second helper under the key would destroy the first and leave earlier callers with a
  // dangling pointer.
  if (PermissionHelper* helper = FromWebContents(web_contents)) {
    return helper;
  }
  // The constructor is private, so make_unique cannot call it. The contents take ownership in the
  // next step, and the returned pointer is good only as long as they live.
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

// The pointer must not be null: the methods use it unchecked, and GetOrCreate has ruled null out.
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
    // The answer runs before this method returns, so callers must be ready for it inside their own
    // call.
    std::move(answer).Run(false);
    return;
  }
  blink::PermissionDescriptor descriptor;
  descriptor.type = type;
  // The manager gets the URL of the contents, not of the frame, so a request from a subframe
  // carries the page's address.
  manager->AskPermission(
      descriptor, frame, web_contents_->GetLastCommittedURL(), user_gesture,
      std::move(details),
      base::BindOnce(
          [](Answer answer, blink::mojom::PermissionStatus status) {
            // A status other than GRANTED, such as DENIED or ASK, counts as a refusal.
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
  // The signature names no frame, so the request is made for the primary main frame.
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
  // The list holds microphone and camera kinds only: a request for both gives audio then video,
  // one for a desktop or tab gives an empty list.
  base::Value::List kinds;
  if (request.audio_type == content::kMediaDeviceAudioCapture) {
    kinds.Append(names::kAudioKind);
  }
  if (request.video_type == content::kMediaDeviceVideoCapture) {
    kinds.Append(names::kVideoKind);
  }
  base::Value::Dict details;
  details.Set(names::kMediaTypesKey, std::move(kinds));
  details.Set(names::kSecurityOriginKey, request.security_origin.spec());
  // AUDIO_CAPTURE stands for every media request, a camera-only one too; the kinds in the details
  // tell them apart. The callback is a static method bound to a copy of the request, so the answer
  // may come after this helper is gone.
  RequestPermission(content::RenderFrameHost::FromID(request.render_process_id,
                                                     request.render_frame_id),
                    blink::PermissionType::AUDIO_CAPTURE, false,
                    std::move(details),
                    base::BindOnce(&PermissionHelper::HandleMediaAccessResult,
                                   request, std::move(response)));
}

// static
void PermissionHelper::HandleMediaAccessResult(
    const content::MediaStreamRequest& request,
    content::MediaResponseCallback response,
    bool granted) {
  if (!granted) {
    std::move(response).Run({}, content::kMediaPermissionDenied);
    return;
  }
  // The groups below are tried in order and the first match wins: desktop video with a device
  // microphone goes through the first group, which adds just the desktop.
  const int32_t audio = request.audio_type;
  const int32_t video = request.video_type;
  // A source the page named: the desktop, a tab.
  if (video == content::kMediaDesktopVideoCapture ||
      video == content::kMediaTabVideoCapture ||
      audio == content::kMediaDesktopAudioCapture ||
      audio == content::kMediaTabAudioCapture) {
    content::MediaStreamDevices devices;
    if (audio == content::kMediaDesktopAudioCapture) {
      devices.push_back(
          {audio, names::kSystemAudioDeviceId, names::kSystemAudioDeviceName});
    } else if (audio == content::kMediaTabAudioCapture) {
      devices.push_back({audio, "", ""});
    }
    if (video == content::kMediaDesktopVideoCapture) {
      // The default is a screen with id -1, kept when the page named no device or an empty id.
      // Only the first id is looked at.
      content::DesktopMediaID source;
      source.type = content::DesktopMediaID::TYPE_SCREEN;
      source.id = -1;
      const std::vector<std::string>& ids = request.requested_video_device_ids;
      if (!ids.empty() && !ids.front().empty()) {
        std::optional<content::DesktopMediaID> parsed =
            ParseDesktopMediaId(ids.front());
        if (!parsed) {
          // Text that does not parse ends the whole request, dropping an audio device already
          // added above.
          std::move(response).Run({}, content::kMediaInvalidState);
          return;
        }
        source = *parsed;
      }
      devices.push_back({video, source.ToString(), names::kDesktopDeviceName});
    } else if (video == content::kMediaTabVideoCapture) {
      devices.push_back({video, "", ""});
    }
    std::move(response).Run(devices, devices.empty()
                                         ? content::kMediaNoHardware
                                         : content::kMediaRequestOk);
    return;
  }
  // The camera and the microphone: the engine picks the devices.
  if (video == content::kMediaDeviceVideoCapture ||
      audio == content::kMediaDeviceAudioCapture) {
    content::MediaDevicesController::GetInstance()->ProcessRequest(
        request, AppMediaCaptureDispatcher::Get(), std::move(response));
    return;
  }
  // Display capture: the application's display-media handler chooses.
  if (video == content::kMediaDisplayVideoCapture ||
      video == content::kMediaDisplayVideoCaptureThisTab ||
      video == content::kMediaDisplayVideoCaptureSet ||
      audio == content::kMediaDisplayAudioCapture) {
    content::RenderFrameHost* frame = content::RenderFrameHost::FromID(
        request.render_process_id, request.render_frame_id);
    if (!frame) {
      return;
    }
    auto* context = static_cast<AppBrowserContext*>(
        frame->GetProcess()->GetBrowserContext());
    // RunDisplayMediaRequest is handed its callback for good, even when it returns false, so the
    // refusal needs a second one. Both halves share the original callback, and only one of them
    // may run.
    auto [first, second] = base::SplitOnceCallback(std::move(response));
    // Registration is tested first so that an unregistered context is never called into.
    if (!AppBrowserContext::IsRegistered(context) ||
        !context->RunDisplayMediaRequest(request, std::move(first))) {
      std::move(second).Run({}, content::kMediaNotSupported);
    }
    return;
  }
  std::move(response).Run({}, content::kMediaNotSupported);
}

// static
std::optional<content::DesktopMediaID> PermissionHelper::ParseDesktopMediaId(
    const std::string& text) {
  // Empty pieces and blanks are kept so that malformed text fails below: "screen:1" gives two
  // parts, "screen:1:" gives three with an empty last one that is no number. "window:42:0" becomes
  // a window with id 42 and window id 0.
  const std::vector<std::string> parts =
      base::SplitString(text, ":", base::KEEP_WHITESPACE, base::SPLIT_WANT_ALL);
  if (parts.size() != 3) {
    return std::nullopt;
  }
  content::DesktopMediaID id;
  if (parts[0] == "screen") {
    id.type = content::DesktopMediaID::TYPE_SCREEN;
  } else if (parts[0] == "window") {
    id.type = content::DesktopMediaID::TYPE_WINDOW;
  } else {
    return std::nullopt;
  }
  // StringToInt64 may write a partial value when it fails, so the half-filled id is dropped.
  // Negative numbers pass.
  if (!base::StringToInt64(parts[1], &id.id) ||
      !base::StringToInt64(parts[2], &id.window_id)) {
    return std::nullopt;
  }
  return id;
}

// Type 1 gives the audio kind with AUDIO_CAPTURE, and 2 the video kind with VIDEO_CAPTURE. Any
// other, say 7, gives the unknown kind and still asks for VIDEO_CAPTURE.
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
  // The type is a plain number cast to the enum, so the compiler will not notice if the enum's
  // numbering changes.
  return Check(static_cast<blink::PermissionType>(names::kSerialPermissionType),
               std::move(details));
}

// Unlike RequestPermission it returns the manager's result directly, and it always asks for the
// primary main frame.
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
