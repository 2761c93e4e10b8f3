#ifndef PLATFORM_CONTENT_PUBLIC_RENDERER_RENDER_FRAME_OBSERVER_H_
#define PLATFORM_CONTENT_PUBLIC_RENDERER_RENDER_FRAME_OBSERVER_H_

#include <v8-context.h>
#include <v8-local-handle.h>

#include <string>

#include "platform/mojo/core/handle.h"

namespace content {

class RenderFrame;

// Hears of one frame. The frame tells every observer of its end through
// `OnDestruct`, which by default deletes the observer.
class RenderFrameObserver {
 public:
  RenderFrameObserver(const RenderFrameObserver&) = delete;
  RenderFrameObserver& operator=(const RenderFrameObserver&) = delete;

  virtual void DidCreateScriptContext(v8::Local<v8::Context> /*context*/,
                                      int /*world_id*/) {}
  virtual void WillReleaseScriptContext(v8::Local<v8::Context> /*context*/,
                                        int /*world_id*/) {}
  virtual void DidClearWindowObject() {}
  // A new document has committed, before its window object is cleared.
  virtual void DidCommitProvisionalLoad() {}
  virtual void DidFinishDocumentLoad() {}
  virtual void DidFinishLoad() {}
  // True when the observer took the interface `name` (its pipe moved out
  // of `handle`).
  virtual bool OnInterfaceRequestForFrame(
      const std::string& /*name*/,
      mojo::ScopedMessagePipeHandle* /*handle*/) {
    return false;
  }
  virtual void OnDestruct();

  RenderFrame* render_frame() const { return render_frame_; }

 protected:
  explicit RenderFrameObserver(RenderFrame* render_frame);
  virtual ~RenderFrameObserver();

 private:
  friend class RenderFrameImpl;
  void RenderFrameGone();

  RenderFrame* render_frame_;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_RENDERER_RENDER_FRAME_OBSERVER_H_
