#ifndef SRC_RENDERER_FRAME_PLUGIN_LOOKUP_CLIENT_H_
#define SRC_RENDERER_FRAME_PLUGIN_LOOKUP_CLIENT_H_

#include <string>

#include "platform/blink/public/web/web_plugin_lookup_client.h"
#include "platform/content/public/renderer/render_frame_observer.h"
#include "platform/mojo/bindings/associated.h"
#include "src/common/mojom/renderer_sync_request_ipc.h"

namespace vireo {

// A frame's plugin lookups: asked of the browser's plugin host, blocking,
// with the origin the frame's document runs with (the browser answers only
// for the origin it knows the frame holds). Made with the frame, goes with
// it. Renderer main thread.
class FramePluginLookupClient : public content::RenderFrameObserver,
                                public blink::WebPluginLookupClient {
 public:
  explicit FramePluginLookupClient(content::RenderFrame* render_frame);
  FramePluginLookupClient(const FramePluginLookupClient&) = delete;
  FramePluginLookupClient& operator=(const FramePluginLookupClient&) = delete;

  // blink::WebPluginLookupClient:
  std::string FindPluginMimeType(const std::string& url,
                                 const std::string& mime_type) override;

  // content::RenderFrameObserver:
  void OnDestruct() override;

 private:
  ~FramePluginLookupClient() override;

  mojo::AssociatedRemote<mojom::RendererSyncRequestIpc> host_;
};

}  // namespace vireo

#endif  // SRC_RENDERER_FRAME_PLUGIN_LOOKUP_CLIENT_H_
