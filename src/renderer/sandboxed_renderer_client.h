#ifndef SRC_RENDERER_SANDBOXED_RENDERER_CLIENT_H_
#define SRC_RENDERER_SANDBOXED_RENDERER_CLIENT_H_

#include <memory>
#include <unordered_set>

#include "src/renderer/common_renderer_client.h"

namespace vireo {

class ProcessCpuMetrics;

// The renderer client of sandboxed pages: no Node.js; each qualifying
// runtime context runs the sandboxed preload bundle with a binding object
// (native modules, script compilation, a small process object) and hears
// the document phases and its release through the hidden emitter the
// bundle keeps. Owned by the main delegate of a renderer process; main
// thread.
class SandboxedRendererClient : public CommonRendererClient {
 public:
  SandboxedRendererClient();
  ~SandboxedRendererClient() override;

  // content::ContentRendererClient:
  void RenderFrameCreated(content::RenderFrame* render_frame) override;
  void RunScriptsAtDocumentStart(content::RenderFrame* render_frame) override;
  void RunScriptsAtDocumentEnd(content::RenderFrame* render_frame) override;

  // CommonRendererClient:
  void DidCreateScriptContext(v8::Isolate* isolate,
                              v8::Local<v8::Context> context,
                              content::RenderFrame* render_frame) override;
  void WillReleaseScriptContext(v8::Isolate* isolate,
                                v8::Local<v8::Context> context,
                                content::RenderFrame* render_frame) override;

 private:
  void SetUpPreloadBindings(v8::Local<v8::Object> binding,
                            v8::Local<v8::Context> context,
                            content::RenderFrame* render_frame);
  void EmitDocumentEvent(content::RenderFrame* render_frame, const char* name);

  std::unique_ptr<ProcessCpuMetrics> process_metrics_;
  std::unordered_set<content::RenderFrame*> preloaded_frames_;
};

// Calls the hidden emitter of `context` with `name`; nothing without one.
void InvokeHiddenEmitter(v8::Isolate* isolate,
                         v8::Local<v8::Context> context,
                         const char* name);

}  // namespace vireo

#endif  // SRC_RENDERER_SANDBOXED_RENDERER_CLIENT_H_
