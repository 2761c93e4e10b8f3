#ifndef PLATFORM_CONTENT_PUBLIC_RENDERER_CONTENT_RENDERER_CLIENT_H_
#define PLATFORM_CONTENT_PUBLIC_RENDERER_CONTENT_RENDERER_CLIENT_H_

namespace v8 {
class Isolate;
}  // namespace v8

namespace content {

// The embedder's hooks in a renderer process.
class ContentRendererClient {
 public:
  ContentRendererClient();
  virtual ~ContentRendererClient();

  // Called when the renderer's main thread starts.
  virtual void RenderThreadStarted();

  // The isolate, entered on the main thread, in which the renderer parses
  // the documents the browser commits in its frames; asked once after
  // `RenderThreadStarted`. Null: the renderer takes no documents.
  virtual v8::Isolate* GetDocumentIsolate() { return nullptr; }
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_RENDERER_CONTENT_RENDERER_CLIENT_H_
