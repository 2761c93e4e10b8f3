#ifndef PLATFORM_CONTENT_PUBLIC_RENDERER_CONTENT_RENDERER_CLIENT_H_
#define PLATFORM_CONTENT_PUBLIC_RENDERER_CONTENT_RENDERER_CLIENT_H_

namespace content {

class RenderFrame;

// The embedder's hooks in a renderer process, in the engine's order:
// construction, the render thread's start, then for each frame its
// creation and its document's start, end and idle points.
class ContentRendererClient {
 public:
  ContentRendererClient();
  virtual ~ContentRendererClient();

  // Called when the renderer's main thread starts.
  virtual void RenderThreadStarted();
  // A new frame, before its first document; observers made here hear of
  // everything the frame does.
  virtual void RenderFrameCreated(RenderFrame* render_frame);
  virtual void RunScriptsAtDocumentStart(RenderFrame* render_frame);
  virtual void RunScriptsAtDocumentEnd(RenderFrame* render_frame);
  virtual void RunScriptsAtDocumentIdle(RenderFrame* render_frame);
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_RENDERER_CONTENT_RENDERER_CLIENT_H_
