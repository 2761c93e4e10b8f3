#ifndef PLATFORM_CONTENT_BROWSER_PAGE_PERMISSION_HOST_H_
#define PLATFORM_CONTENT_BROWSER_PAGE_PERMISSION_HOST_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/blink/public/common/permissions/page_permission_service_ipc.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/receiver.h"

namespace content {

class RenderFrameHost;

// A frame's permission requests and questions, browser end. Full screen,
// pointer lock and keyboard lock go the contents' own roads (its
// delegate decides); the others go to the browser context's permission
// delegate. The requesting origin is the frame's committed one and the
// gesture the frame's own activation: nothing the page says. Owned by its
// frame host; UI thread.
class PagePermissionHost : public blink::mojom::PagePermissionService {
 public:
  PagePermissionHost(
      RenderFrameHost* frame,
      mojo::PendingReceiver<blink::mojom::PagePermissionService> receiver);
  PagePermissionHost(const PagePermissionHost&) = delete;
  PagePermissionHost& operator=(const PagePermissionHost&) = delete;
  ~PagePermissionHost() override;

  // Whether a page may ask for permission type `type` at all.
  static bool IsPageRequestable(uint32_t type);

  // blink::mojom::PagePermissionService:
  void RequestPermission(uint32_t type, StatusCallback callback) override;
  void QueryPermission(uint32_t type, StatusCallback callback) override;
  void ReadClipboardText(TextCallback callback) override;
  void WriteClipboardText(const std::string& text,
                          StatusCallback callback) override;
  // The types a page's own calls ask for: camera and microphone, or
  // display capture.
  void RequestMedia(uint32_t audio_type,
                    uint32_t video_type,
                    MediaCallback callback) override;
  // The machine's capture devices, named only where the contents' media
  // check allows the kind.
  void EnumerateDevices(MediaCallback callback) override;
  void ExitFullscreen(StatusCallback callback) override;
  // What the frame's origin keeps in its local storage and its indexedDB
  // databases, and the quota (see page_storage_estimate.cc).
  void EstimateStorage(TextCallback callback) override;

 private:
  using Answer = base::OnceCallback<void(bool granted)>;

  // Asks for `type` on the frame's road for it; `answer` runs only while
  // this host lives.
  void Ask(uint32_t type, Answer answer);

  const int process_id_;
  const int routing_id_;
  // The estimates waiting for the one being added up: a page asking again
  // and again joins it rather than reading the stores once more.
  std::vector<TextCallback> estimates_;
  mojo::Receiver<blink::mojom::PagePermissionService> receiver_{this};
  base::WeakPtrFactory<PagePermissionHost> weak_factory_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_PAGE_PERMISSION_HOST_H_
