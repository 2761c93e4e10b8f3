#ifndef SRC_RENDERER_RENDERER_CLIENT_H_
#define SRC_RENDERER_RENDERER_CLIENT_H_

#include <memory>

#include "platform/content/public/renderer/content_renderer_client.h"

namespace vireo {

class IsolateHost;

// The renderer client that starts Node.js in page contexts. Owned by the
// main delegate of a renderer process; lives on its main thread.
// TODO: Node.js per script context.
class RendererClient : public content::ContentRendererClient {
 public:
  RendererClient();
  ~RendererClient() override;

  // content::ContentRendererClient:
  void RenderThreadStarted() override;
  v8::Isolate* GetDocumentIsolate() override;

 private:
  // The main thread's isolate, in which the page documents are parsed.
  std::unique_ptr<IsolateHost> isolate_host_;
};

}  // namespace vireo

#endif  // SRC_RENDERER_RENDERER_CLIENT_H_
