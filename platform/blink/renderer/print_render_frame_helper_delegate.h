#ifndef PLATFORM_BLINK_RENDERER_PRINT_RENDER_FRAME_HELPER_DELEGATE_H_
#define PLATFORM_BLINK_RENDERER_PRINT_RENDER_FRAME_HELPER_DELEGATE_H_

#include <v8-local-handle.h>
#include <v8-object.h>

namespace blink {

class WebLocalFrame;

// The embedder's say in a frame's prints, one per frame, asked on the
// frame's thread.
class PrintRenderFrameHelperDelegate {
 public:
  virtual ~PrintRenderFrameHelperDelegate() = default;

  // The element whose plugin prints in place of `frame`'s document; empty
  // for none. Needs a handle scope.
  virtual v8::Local<v8::Object> GetPdfElement(WebLocalFrame* frame) = 0;
  // True when the delegate has handled `frame`'s print request itself.
  virtual bool OverridePrint(WebLocalFrame* frame) = 0;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PRINT_RENDER_FRAME_HELPER_DELEGATE_H_
