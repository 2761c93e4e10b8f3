#ifndef SRC_BROWSER_APP_PERMISSION_MANAGER_H_
#define SRC_BROWSER_APP_PERMISSION_MANAGER_H_

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/raw_ptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/base/values.h"
#include "platform/blink/public/common/permissions/permission_utils.h"
#include "platform/content/public/browser/permission_controller_delegate.h"
#include "platform/network/url/gurl.h"

namespace content {
class RenderFrameHost;
class WebContents;
}  // namespace content

namespace vireo {

class AppBrowserContext;

// Decides one browser context's permission requests and status questions:
// with the handlers the application installed, else with fixed defaults.
// Owned by the context; lives on the UI thread.
class AppPermissionManager : public content::PermissionControllerDelegate {
 public:
  using Status = blink::mojom::PermissionStatus;
  using StatusCallback = base::OnceCallback<void(Status)>;
  // Answers each permission later (or at once) through its callback.
  using RequestHandler =
      base::RepeatingCallback<void(content::WebContents* web_contents,
                                   blink::PermissionType type,
                                   StatusCallback answer,
                                   const base::Value::Dict& details)>;
  // `web_contents` may be null.
  using CheckHandler =
      base::RepeatingCallback<bool(content::WebContents* web_contents,
                                   blink::PermissionType type,
                                   const GURL& requesting_url,
                                   const base::Value::Dict& details)>;
  using DeviceHandler =
      base::RepeatingCallback<bool(const base::Value::Dict& details)>;
  // Takes the names of the protected interface classes, answers the class
  // codes to let through; none when it could not answer, which keeps every
  // class protected.
  using UsbClassHandler =
      base::RepeatingCallback<std::optional<std::vector<uint8_t>>(
          const std::vector<std::string>& class_names)>;
  using PairingCallback = base::OnceCallback<void(base::Value::Dict)>;
  // The frame a pairing prompt is for, as (process id, routing id).
  using PairingFrame = std::optional<std::pair<int, int>>;
  using PairingHandler =
      base::RepeatingCallback<void(const base::Value::Dict& details,
                                   PairingFrame frame,
                                   PairingCallback respond)>;

  // The code of a protected interface class's name, or none.
  static std::optional<uint8_t> ProtectedUsbClassCode(std::string_view name);

  // `browser_context` owns the manager.
  explicit AppPermissionManager(AppBrowserContext* browser_context);
  AppPermissionManager(const AppPermissionManager&) = delete;
  AppPermissionManager& operator=(const AppPermissionManager&) = delete;
  // Pending requests are dropped unanswered.
  ~AppPermissionManager() override;

  // An empty handler clears the slot; clearing the request handler answers
  // every pending request with the statuses as they stand.
  void InstallRequestHandler(RequestHandler handler);
  void InstallCheckHandler(CheckHandler handler);
  void InstallDeviceHandler(DeviceHandler handler);
  void InstallUsbClassFilter(UsbClassHandler handler);
  void InstallPairingHandler(PairingHandler handler);
  bool has_check_handler() const { return !check_handler_.is_null(); }

  // One permission with the caller's details.
  void AskPermission(const blink::PermissionDescriptor& descriptor,
                     content::RenderFrameHost* frame,
                     const GURL& requesting_origin,
                     bool user_gesture,
                     base::Value::Dict details,
                     StatusCallback callback);
  // True when the permission is granted. `frame` may be null.
  bool QueryPermission(blink::PermissionType type,
                       content::RenderFrameHost* frame,
                       const GURL& requesting_url,
                       base::Value::Dict details);

  // Device permissions: decided by the device handler when one is
  // installed, else by the grants the context recorded.
  bool QueryDeviceAccess(int32_t device_type,
                         const std::string& origin,
                         const base::Value::Dict& device);
  void RecordDeviceGrant(int32_t device_type,
                         const std::string& origin,
                         const base::Value::Dict& device);
  void ForgetDeviceGrant(int32_t device_type,
                         const std::string& origin,
                         const base::Value::Dict& device);
  std::vector<uint8_t> FilterProtectedUsbClasses(
      const std::vector<uint8_t>& classes);
  void HandlePairingRequest(const base::Value::Dict& details,
                            PairingCallback respond);
  void HandlePairingRequest(const base::Value::Dict& details,
                            PairingFrame frame,
                            PairingCallback respond);

  // content::PermissionControllerDelegate:
  void AskPermissions(
      content::RenderFrameHost* frame,
      const content::PermissionRequestDescription& request_description,
      StatusesCallback callback) override;
  Status StatusForUrls(const blink::PermissionDescriptor& descriptor,
                       const GURL& requesting_origin,
                       const GURL& embedding_origin) override;
  content::PermissionResult ResultForOrigins(
      const blink::PermissionDescriptor& descriptor,
      const GURL& requesting_origin,
      const GURL& embedding_origin) override;
  Status StatusForFrame(const blink::PermissionDescriptor& descriptor,
                        content::RenderFrameHost* frame) override;
  Status StatusForEmbeddedFrame(const blink::PermissionDescriptor& descriptor,
                                content::RenderFrameHost* frame,
                                const GURL& requesting_origin) override;

 private:
  struct PendingPermissionRequest;

  void DispatchPermissionRequest(
      content::RenderFrameHost* frame,
      const content::PermissionRequestDescription& request_description,
      base::Value::Dict details,
      StatusesCallback callback);
  void OnHandlerAnswer(int32_t request_id, size_t index, Status status);
  void ApplyGrantSideEffects(blink::PermissionType type, int render_process_id);

  THREAD_CHECKER(thread_checker_);
  const raw_ptr<AppBrowserContext> browser_context_;
  RequestHandler request_handler_;
  CheckHandler check_handler_;
  DeviceHandler device_handler_;
  UsbClassHandler usb_class_handler_;
  PairingHandler pairing_handler_;
  std::map<int32_t, std::unique_ptr<PendingPermissionRequest>> pending_;
  int32_t next_request_id_ = 1;
  base::WeakPtrFactory<AppPermissionManager> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_BROWSER_APP_PERMISSION_MANAGER_H_
