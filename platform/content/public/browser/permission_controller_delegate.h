#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_PERMISSION_CONTROLLER_DELEGATE_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_PERMISSION_CONTROLLER_DELEGATE_H_

#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/blink/public/common/permissions/permission_utils.h"
#include "platform/network/url/gurl.h"

namespace content {

class RenderFrameHost;

// What a page asks for at once.
struct PermissionRequestDescription {
  PermissionRequestDescription();
  PermissionRequestDescription(const PermissionRequestDescription&);
  ~PermissionRequestDescription();

  std::vector<blink::PermissionDescriptor> permissions;
  GURL requesting_origin;
  bool user_gesture = false;
};

// Where the answer to a status question came from.
enum class PermissionStatusSource {
  UNSPECIFIED = 0,
};

struct PermissionResult {
  blink::mojom::PermissionStatus status = blink::mojom::PermissionStatus::ASK;
  PermissionStatusSource source = PermissionStatusSource::UNSPECIFIED;
};

// The embedder's answers to the engine's permission requests and status
// questions for one browser context. Lives on the UI thread.
class PermissionControllerDelegate {
 public:
  virtual ~PermissionControllerDelegate() = default;

  // Answers later or at once, once, with one status per permission in
  // request order. `frame` may be null.
  using StatusesCallback = base::OnceCallback<void(
      const std::vector<blink::mojom::PermissionStatus>&)>;
  virtual void AskPermissions(
      RenderFrameHost* frame,
      const PermissionRequestDescription& request_description,
      StatusesCallback callback) = 0;

  // Status questions, with no frame, for a document, or for a requester
  // embedded in `frame`.
  virtual blink::mojom::PermissionStatus StatusForUrls(
      const blink::PermissionDescriptor& descriptor,
      const GURL& requesting_origin,
      const GURL& embedding_origin) = 0;
  virtual PermissionResult ResultForOrigins(
      const blink::PermissionDescriptor& descriptor,
      const GURL& requesting_origin,
      const GURL& embedding_origin) = 0;
  virtual blink::mojom::PermissionStatus StatusForFrame(
      const blink::PermissionDescriptor& descriptor,
      RenderFrameHost* frame) = 0;
  virtual blink::mojom::PermissionStatus StatusForEmbeddedFrame(
      const blink::PermissionDescriptor& descriptor,
      RenderFrameHost* frame,
      const GURL& requesting_origin) = 0;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_PERMISSION_CONTROLLER_DELEGATE_H_
