#ifndef SRC_BROWSER_PERMISSION_HELPER_H_
#define SRC_BROWSER_PERMISSION_HELPER_H_

#include <optional>
#include <string>

#include "platform/base/functional/callback.h"
#include "platform/base/supports_user_data.h"
#include "platform/base/values.h"
#include "platform/blink/public/common/permissions/permission_utils.h"
#include "platform/content/browser/media/desktop_capture.h"
#include "platform/content/public/browser/web_contents_delegate.h"
#include "platform/network/url/gurl.h"
#include "platform/network/url/origin.h"

namespace content {
class RenderFrameHost;
class WebContents;
}  // namespace content

namespace vireo {

// Asks the permission manager of a contents' browser context what the
// page may do: full screen, pointer and keyboard lock, handing a URL to
// another application, media capture, and the checks of media and serial
// ports. User data of its contents, made once; UI thread.
class PermissionHelper : public base::SupportsUserData::Data {
 public:
  using Answer = base::OnceCallback<void(bool granted)>;

  // The helper of `web_contents`, made on first use; null for null.
  static PermissionHelper* GetOrCreate(content::WebContents* web_contents);
  // The attached helper, or null.
  static PermissionHelper* FromWebContents(content::WebContents* web_contents);

  ~PermissionHelper() override;

  // Asks for `type` for `frame` with `details`; false without a permission
  // manager.
  void RequestPermission(content::RenderFrameHost* frame,
                         blink::PermissionType type,
                         bool user_gesture,
                         base::Value::Dict details,
                         Answer answer);
  void RequestFullscreenPermission(content::RenderFrameHost* frame,
                                   Answer answer);
  // Whether the frame's page may show notifications.
  void RequestNotificationPermission(content::RenderFrameHost* frame,
                                     Answer answer);
  void RequestPointerLock(bool user_gesture,
                          bool last_unlocked_by_target,
                          Answer answer);
  void RequestKeyboardLock(bool escape_key_locked, Answer answer);
  // The URL's text goes into the request's details.
  void RequestOpenExternal(content::RenderFrameHost* frame,
                           bool user_gesture,
                           const GURL& url,
                           Answer answer);
  void RequestMediaAccessPermission(const content::MediaStreamRequest& request,
                                    content::MediaResponseCallback response);
  // Synchronous checks of the contents' main frame.
  bool CheckMediaAccessPermission(const GURL& origin, int32_t media_type);
  bool CheckSerialPortPermission(const url::Origin& origin);

  // "screen:<id>:<window id>" or "window:...": none for other text.
  static std::optional<content::DesktopMediaID> ParseDesktopMediaId(
      const std::string& text);

 private:
  explicit PermissionHelper(content::WebContents* web_contents);

  bool Check(blink::PermissionType type, base::Value::Dict details);
  // What a media request gets once the manager answered.
  static void HandleMediaAccessResult(
      const content::MediaStreamRequest& request,
      content::MediaResponseCallback response,
      bool granted);
  content::WebContents* const web_contents_;  // Owns this helper.
};

}  // namespace vireo

#endif  // SRC_BROWSER_PERMISSION_HELPER_H_
