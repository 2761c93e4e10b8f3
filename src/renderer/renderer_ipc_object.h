#ifndef SRC_RENDERER_RENDERER_IPC_OBJECT_H_
#define SRC_RENDERER_RENDERER_IPC_OBJECT_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>

#include "platform/content/public/renderer/render_frame_observer.h"
#include "platform/mojo/bindings/associated.h"
#include "src/common/mojom/renderer_to_main_ipc.h"

namespace vireo {

// A frame's road to the main script: one script object with the five
// sends, bound to its own endpoint of the frame's renderer-to-main
// interface. Bound from creation until its frame goes or the context it was
// made in is released; sends then throw. Owned by its script object (freed
// after the object is collected); main thread.
class RendererIpcObject : public content::RenderFrameObserver {
 public:
  // A new object for the frame of the current context; empty when the
  // current context is no frame's.
  static v8::Local<v8::Object> CreateForCurrentFrame(v8::Isolate* isolate);

  // content::RenderFrameObserver:
  void WillReleaseScriptContext(v8::Local<v8::Context> context,
                                int world_id) override;
  void OnDestruct() override;

 private:
  RendererIpcObject(content::RenderFrame* render_frame,
                    v8::Isolate* isolate,
                    v8::Local<v8::Context> context);
  ~RendererIpcObject() override;

  static RendererIpcObject* FromCall(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  static void SendOneWay(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void SendBlocking(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void SendToEmbedderFrame(
      const v8::FunctionCallbackInfo<v8::Value>& info);
  static void Request(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void PostWithPorts(const v8::FunctionCallbackInfo<v8::Value>& info);
  static void OnCollected(const v8::WeakCallbackInfo<RendererIpcObject>& info);

  mojo::AssociatedRemote<mojom::RendererToMainIpc> remote_;
  v8::Global<v8::Context> context_;
  v8::Global<v8::Object> wrapper_;
};

// Registers the renderer IPC module (renderer processes only).
void RegisterRendererIpcModule();

}  // namespace vireo

#endif  // SRC_RENDERER_RENDERER_IPC_OBJECT_H_
