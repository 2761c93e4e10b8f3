#ifndef PLATFORM_CONTENT_PUBLIC_RENDERER_CONTENT_RENDERER_CLIENT_H_
#define PLATFORM_CONTENT_PUBLIC_RENDERER_CONTENT_RENDERER_CLIENT_H_

namespace content {

// The embedder's hooks in a renderer process.
class ContentRendererClient {
 public:
  ContentRendererClient();
  virtual ~ContentRendererClient();

  // Called when the renderer's main thread starts.
  virtual void RenderThreadStarted();
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_RENDERER_CONTENT_RENDERER_CLIENT_H_
