#ifndef SRC_RENDERER_RENDERER_CLIENT_H_
#define SRC_RENDERER_RENDERER_CLIENT_H_

#include <memory>
#include <vector>

#include "src/bridge/node_runtime_host.h"
#include "src/renderer/common_renderer_client.h"

namespace vireo {

class ProcessBindings;

// The renderer client that starts Node.js in page contexts: every
// qualifying runtime context of a frame gets an environment of its own,
// all on one host of kind renderer whose loop the main thread pumps.
// Owned by the main delegate of a renderer process; main thread.
class RendererClient : public CommonRendererClient {
 public:
  RendererClient();
  ~RendererClient() override;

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

  // blink::WorkerClient, on worker threads: Node.js in dedicated workers.
  void WorkerScriptReadyForEvaluation(v8::Local<v8::Context> context) override;
  void WillDestroyWorkerContext(v8::Local<v8::Context> context) override;

 private:
  void EmitDocumentEvent(content::RenderFrame* render_frame, const char* name);
  bool HasNodeFrame(content::RenderFrame* render_frame) const;

  bool node_initialised_ = false;
  std::unique_ptr<NodeRuntimeHost> node_host_;
  std::unique_ptr<ProcessBindings> process_bindings_;
  std::vector<SharedNodeEnvironment> environments_;
  std::vector<content::RenderFrame*> node_frames_;
};

// Whether `render_frame` qualifies for the runtime (main frames, the
// runtime's own schemes, sub-frames when the page allows) and its frame
// element does not opt out.
bool ShouldLoadNode(content::RenderFrame* render_frame);
// The three process fields of a page environment.
void AddRendererProcessFields(CommonRendererClient* client,
                              v8::Local<v8::Context> context,
                              v8::Local<v8::Object> process,
                              content::RenderFrame* render_frame);

}  // namespace vireo

#endif  // SRC_RENDERER_RENDERER_CLIENT_H_
