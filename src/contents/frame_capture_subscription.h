#ifndef SRC_CONTENTS_FRAME_CAPTURE_SUBSCRIPTION_H_
#define SRC_CONTENTS_FRAME_CAPTURE_SUBSCRIPTION_H_

#include <memory>

#include "platform/base/memory/weak_ptr.h"
#include "src/contents/offscreen_render_view.h"
#include "src/contents/web_contents_completions.h"

namespace content {
class WebContents;
}

namespace vireo {

// The frames of an on-screen contents handed to a script function, no
// faster than one every 33,333 microseconds and only when the page changed,
// each an image of its own with the rectangle it covers (only the changed
// part with `only_dirty`). It follows the contents' current main frame, so
// a navigation keeps it; a frame of another size than the page's now (one
// painted before a resize) is dropped for a whole one at the new size. UI
// thread.
class FrameCaptureSubscription {
 public:
  // The capturer's fastest rate.
  static constexpr int32_t kFrameRate = 30;

  FrameCaptureSubscription(base::WeakPtr<content::WebContents> contents,
                           bool only_dirty,
                           FrameSubscriberCallback callback);
  FrameCaptureSubscription(const FrameCaptureSubscription&) = delete;
  FrameCaptureSubscription& operator=(const FrameCaptureSubscription&) = delete;
  ~FrameCaptureSubscription();

  bool only_dirty() const { return only_dirty_; }
  // The next frame is delivered whole, changed or not.
  void DamageWhole() { frames_->DamageWhole(); }
  OffscreenRenderView* frames_for_testing() { return frames_.get(); }

 private:
  void OnFrame(const gfx::Rect& damage,
               const SkBitmap& bitmap,
               OffscreenTextureFrame* texture);

  const bool only_dirty_;
  FrameSubscriberCallback callback_;
  std::unique_ptr<OffscreenRenderView> frames_;
  base::WeakPtrFactory<FrameCaptureSubscription> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_CONTENTS_FRAME_CAPTURE_SUBSCRIPTION_H_
