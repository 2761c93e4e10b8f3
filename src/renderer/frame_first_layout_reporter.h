#ifndef SRC_RENDERER_FRAME_FIRST_LAYOUT_REPORTER_H_
#define SRC_RENDERER_FRAME_FIRST_LAYOUT_REPORTER_H_

#include "platform/content/public/renderer/render_frame_observer.h"

namespace vireo {

// Tells the browser once per document of a main frame that it can be laid
// out and painted: its parse is done and the sheets it links are in. Made
// with the frame, goes with it. Renderer main thread.
class FrameFirstLayoutReporter : public content::RenderFrameObserver {
 public:
  explicit FrameFirstLayoutReporter(content::RenderFrame* render_frame);
  FrameFirstLayoutReporter(const FrameFirstLayoutReporter&) = delete;
  FrameFirstLayoutReporter& operator=(const FrameFirstLayoutReporter&) = delete;

  // content::RenderFrameObserver:
  void DidFinishDocumentLoad() override;
  void OnDestruct() override;

 private:
  ~FrameFirstLayoutReporter() override;
};

}  // namespace vireo

#endif  // SRC_RENDERER_FRAME_FIRST_LAYOUT_REPORTER_H_
