#ifndef SRC_RENDERER_PRINT_RENDER_FRAME_HELPER_DELEGATE_H_
#define SRC_RENDERER_PRINT_RENDER_FRAME_HELPER_DELEGATE_H_

#include "platform/blink/renderer/print_render_frame_helper_delegate.h"

namespace vireo {

// Lets a frame that shows a PDF print the PDF rather than the viewer
// around it. One per render frame.
class PrintRenderFrameHelperDelegate
    : public blink::PrintRenderFrameHelperDelegate {
 public:
  PrintRenderFrameHelperDelegate() = default;
  PrintRenderFrameHelperDelegate(const PrintRenderFrameHelperDelegate&) =
      delete;
  PrintRenderFrameHelperDelegate& operator=(
      const PrintRenderFrameHelperDelegate&) = delete;
  ~PrintRenderFrameHelperDelegate() override = default;

  // blink::PrintRenderFrameHelperDelegate: the plugin element of a frame
  // the PDF viewer hosts; a frame with a viewer's message channel is told
  // to print.
  v8::Local<v8::Object> GetPdfElement(blink::WebLocalFrame* frame) override;
  bool OverridePrint(blink::WebLocalFrame* frame) override;
};

// Whether a frame of `origin` (serialized) may host the internal PDF
// plugin: the PDF viewer's own origin.
bool IsPdfInternalPluginAllowedOrigin(const std::string& origin);

}  // namespace vireo

#endif  // SRC_RENDERER_PRINT_RENDER_FRAME_HELPER_DELEGATE_H_
