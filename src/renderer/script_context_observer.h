#ifndef SRC_RENDERER_SCRIPT_CONTEXT_OBSERVER_H_
#define SRC_RENDERER_SCRIPT_CONTEXT_OBSERVER_H_

#include "platform/content/public/renderer/render_frame_observer.h"

namespace vireo {

class CommonRendererClient;

// Tells the renderer client of the one context of a frame the runtime
// serves (world 999 under context isolation, else the main world), makes
// world 999 inside the main world's creation, and makes the main world's
// context even in a page without scripts. Under context isolation a page
// with guest-frame support gets a guest support object in its main world.
// A window still on its initial empty document gets nothing until it
// leaves it. Deletes itself with its frame; main thread.
class ScriptContextObserver : public content::RenderFrameObserver {
 public:
  ScriptContextObserver(content::RenderFrame* render_frame,
                        CommonRendererClient* client);

  // content::RenderFrameObserver:
  void DidCreateScriptContext(v8::Local<v8::Context> context,
                              int world_id) override;
  void WillReleaseScriptContext(v8::Local<v8::Context> context,
                                int world_id) override;
  void DidClearWindowObject() override;

  bool ReportsWorldToClient(int world_id);

 private:
  ~ScriptContextObserver() override;

  bool ServesRuntimeWorld();
  // Whether a context of the frame's document must wait: the window is
  // still on its initial empty document, whose origin is not its URL's.
  bool DefersCreation();
  void StartRuntimeWorld();
  // Gives a page with guest-frame support its guest support object and
  // runs the runtime's guest-support script with it in the main world.
  void SetUpGuestSupport(v8::Isolate* isolate,
                         v8::Local<v8::Context> main_world);
  // The runtime world's hidden guest-support state, when it has one, as a
  // copy in the main world on `support`.
  void CarryGuestSupportState(v8::Isolate* isolate,
                              v8::Local<v8::Context> main_world,
                              v8::Local<v8::Object> support);

  // A main-world context came while the frame was on its initial empty
  // document; replayed once it has left it.
  bool creation_deferred_ = false;
  CommonRendererClient* const client_;
};

}  // namespace vireo

#endif  // SRC_RENDERER_SCRIPT_CONTEXT_OBSERVER_H_
