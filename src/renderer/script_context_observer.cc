#include "src/renderer/script_context_observer.h"

#include "platform/blink/renderer/web_local_frame.h"
#include "platform/content/public/renderer/render_frame.h"
#include "src/renderer/common_renderer_client.h"
#include "src/renderer/renderer_names.h"

namespace vireo {

ScriptContextObserver::ScriptContextObserver(content::RenderFrame* render_frame,
                                             CommonRendererClient* client)
    : content::RenderFrameObserver(render_frame), client_(client) {}

ScriptContextObserver::~ScriptContextObserver() = default;

bool ScriptContextObserver::ServesRuntimeWorld() {
  return UsesContextIsolation(render_frame()) &&
         (render_frame()->IsMainFrame() ||
          AllowsRuntimeInSubFrames(render_frame()));
}

bool ScriptContextObserver::ReportsWorldToClient(int world_id) {
  if (ServesRuntimeWorld()) {
    return world_id == renderer_names::kRuntimeWorldId;
  }
  return world_id == blink::kMainWorldId;
}

void ScriptContextObserver::DidCreateScriptContext(
    v8::Local<v8::Context> context,
    int world_id) {
  if (ReportsWorldToClient(world_id)) {
    client_->DidCreateScriptContext(context->GetIsolate(), context,
                                    render_frame());
  }
  if (world_id == blink::kMainWorldId && ServesRuntimeWorld()) {
    StartRuntimeWorld();
  }
}

void ScriptContextObserver::WillReleaseScriptContext(
    v8::Local<v8::Context> context,
    int world_id) {
  if (ReportsWorldToClient(world_id)) {
    client_->WillReleaseScriptContext(context->GetIsolate(), context,
                                      render_frame());
  }
}

void ScriptContextObserver::DidClearWindowObject() {
  // A page without scripts still gets its runtime context.
  render_frame()->GetWebFrame()->ExecuteScript(renderer_names::kNoEffectScript);
}

void ScriptContextObserver::StartRuntimeWorld() {
  blink::WebLocalFrame* frame = render_frame()->GetWebFrame();
  frame->SetIsolatedWorldInfo(
      renderer_names::kRuntimeWorldId,
      {frame->GetDocumentUrl(), renderer_names::kRuntimeWorldName});
  // Reported back re-entrantly, with world id 999.
  frame->ExecuteScriptInIsolatedWorld(renderer_names::kRuntimeWorldId,
                                      renderer_names::kNoEffectScript);
}

}  // namespace vireo
