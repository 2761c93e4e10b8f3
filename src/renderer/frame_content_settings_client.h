#ifndef SRC_RENDERER_FRAME_CONTENT_SETTINGS_CLIENT_H_
#define SRC_RENDERER_FRAME_CONTENT_SETTINGS_CLIENT_H_

#include "platform/blink/public/web/web_content_settings_client.h"
#include "platform/content/public/renderer/render_frame_observer.h"
#include "platform/mojo/bindings/associated.h"
#include "src/common/mojom/web_contents_helper_ipc.h"

namespace vireo {

// A frame's content settings: a clipboard write is answered from the
// origins of the frame's and its top frame's documents, a read (after the
// user's activation) by the browser, synchronously. Made with the frame,
// goes with it. Renderer main thread.
class FrameContentSettingsClient : public content::RenderFrameObserver,
                                   public blink::WebContentSettingsClient {
 public:
  explicit FrameContentSettingsClient(content::RenderFrame* render_frame);
  FrameContentSettingsClient(const FrameContentSettingsClient&) = delete;
  FrameContentSettingsClient& operator=(const FrameContentSettingsClient&) =
      delete;

  // blink::WebContentSettingsClient:
  bool AllowWriteToClipboard() override { return AllowByOrigins(); }
  bool AllowReadFromClipboard() override { return AllowByBrowser(); }

  bool AllowByOrigins();
  bool AllowByBrowser();

  // content::RenderFrameObserver:
  void OnDestruct() override;

 private:
  ~FrameContentSettingsClient() override;

  mojo::AssociatedRemote<mojom::WebContentsHelperIpc> helper_remote_;
};

}  // namespace vireo

#endif  // SRC_RENDERER_FRAME_CONTENT_SETTINGS_CLIENT_H_
