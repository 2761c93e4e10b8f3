#ifndef PLATFORM_CONTENT_PUBLIC_RENDERER_CONTENT_RENDERER_CLIENT_H_
#define PLATFORM_CONTENT_PUBLIC_RENDERER_CONTENT_RENDERER_CLIENT_H_

#include <cstdint>

#include "platform/blink/renderer/worker_thread.h"

namespace blink {
class PageDocument;
}  // namespace blink

namespace v8 {
class Isolate;
}  // namespace v8

namespace content {

class RenderFrame;

// The embedder's hooks in a renderer process, in the engine's order:
// construction, the render thread's start, then for each frame its
// creation and its document's start, end and idle points. The worker hooks
// (`blink::WorkerClient`) come on each worker's own thread.
class ContentRendererClient : public blink::WorkerClient {
 public:
  ContentRendererClient();
  ~ContentRendererClient() override;

  // Called when the renderer's main thread starts.
  virtual void RenderThreadStarted();

  // The isolate, entered on the main thread, in which the renderer parses
  // the documents the browser commits in its frames; asked once after
  // `RenderThreadStarted`. Null: the renderer takes no documents.
  virtual v8::Isolate* GetDocumentIsolate() { return nullptr; }
  // The frame with `routing_id` holds `document` from now on, until
  // `DocumentWillBeDestroyed` with the same document.
  virtual void DidCommitDocument(int32_t /*routing_id*/,
                                 blink::PageDocument* /*document*/) {}
  virtual void DocumentWillBeDestroyed(int32_t /*routing_id*/,
                                       blink::PageDocument* /*document*/) {}

  // A new frame with a script half (`RenderFrame`), before its first
  // document; observers made here hear of everything the frame does.
  virtual void RenderFrameCreated(RenderFrame* render_frame);
  virtual void RunScriptsAtDocumentStart(RenderFrame* render_frame);
  virtual void RunScriptsAtDocumentEnd(RenderFrame* render_frame);
  virtual void RunScriptsAtDocumentIdle(RenderFrame* render_frame);
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_RENDERER_CONTENT_RENDERER_CLIENT_H_
