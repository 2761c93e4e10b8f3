#ifndef SRC_EXTENSIONS_PLUGIN_INFO_HOST_H_
#define SRC_EXTENSIONS_PLUGIN_INFO_HOST_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/content/public/browser/plugin_service.h"
#include "platform/mojo/bindings/associated.h"
#include "src/common/mojom/renderer_sync_request_ipc.h"

namespace content {
class RenderFrameHost;
}  // namespace content

namespace vireo {

// The built-in PDF plugin: served by the browser, known by the document
// viewer's extension id, for "application/pdf" documents.
content::WebPluginInfo MakeBuiltInPdfPluginInfo();
void AppendBuiltInPdfPluginInfo(std::vector<content::WebPluginInfo>* plugins);
// Registers the built-in plugins with the plugin service, before any
// other; once the browser's threads exist.
void RegisterBuiltInPlugins();

// Answers a renderer frame's question which plugin serves a URL and MIME
// type. A question naming an origin other than the one the browser knows
// the frame holds, or asked once the frame is gone, finds no plugin.
// Owned by its endpoint: goes when the pipe closes, dropping a question
// still waiting for the plugin list. UI thread.
class PluginInfoHost : public mojom::RendererSyncRequestIpc {
 public:
  static void Bind(content::RenderFrameHost* frame,
                   mojo::PendingAssociatedEndpoint endpoint);
  // For tests: a host on `endpoint` for a frame holding `frame_origin`
  // (serialized).
  static void BindForTesting(const std::string& frame_origin,
                             mojo::PendingAssociatedEndpoint endpoint);

  PluginInfoHost(const PluginInfoHost&) = delete;
  PluginInfoHost& operator=(const PluginInfoHost&) = delete;
  ~PluginInfoHost() override;

  // mojom::RendererSyncRequestIpc:
  void Request(const std::string& url,
               const mojom::RequestOrigin& origin,
               const std::string& mime_type,
               RequestCallback callback) override;
  using mojom::RendererSyncRequestIpc::Request;

 private:
  struct PendingRequest {
    std::string url;
    mojom::RequestOrigin origin;
    std::string mime_type;
  };

  explicit PluginInfoHost(mojo::PendingAssociatedEndpoint endpoint);
  // The frame's origin as the browser knows it, serialized; empty when
  // the frame is gone.
  std::string FrameOrigin() const;
  // Whether the frame's session runs the built-in viewer.
  bool SessionHasViewer() const;
  void PluginsLoaded(const PendingRequest& request,
                     RequestCallback callback,
                     const std::vector<content::WebPluginInfo>& plugins);

  int process_id_ = -1;
  int routing_id_ = -1;
  std::string testing_origin_;
  mojo::AssociatedReceiver<mojom::RendererSyncRequestIpc> receiver_{this};
  base::WeakPtrFactory<PluginInfoHost> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_EXTENSIONS_PLUGIN_INFO_HOST_H_
