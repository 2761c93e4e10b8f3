#ifndef SRC_RENDERER_RENDERER_CLIENT_H_
#define SRC_RENDERER_RENDERER_CLIENT_H_

#include "platform/content/public/renderer/content_renderer_client.h"

namespace vireo {

// The renderer client that starts Node.js in page contexts. Owned by the
// main delegate of a renderer process; lives on its main thread.
// TODO: Node.js per script context.
class RendererClient : public content::ContentRendererClient {
 public:
  RendererClient();
  ~RendererClient() override;
};

}  // namespace vireo

#endif  // SRC_RENDERER_RENDERER_CLIENT_H_
