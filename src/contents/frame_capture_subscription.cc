#include "src/contents/frame_capture_subscription.h"

#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/ui/gfx/image.h"

namespace vireo {

FrameCaptureSubscription::FrameCaptureSubscription(
    base::WeakPtr<content::WebContents> contents,
    bool only_dirty,
    FrameSubscriberCallback callback)
    : only_dirty_(only_dirty), callback_(std::move(callback)) {
  frames_ = std::make_unique<OffscreenRenderView>(
      std::move(contents),
      base::BindRepeating(&FrameCaptureSubscription::OnFrame,
                          weak_factory_.GetWeakPtr()));
  frames_->SetFrameRate(kFrameRate);
}

FrameCaptureSubscription::~FrameCaptureSubscription() = default;

void FrameCaptureSubscription::OnFrame(const gfx::Rect& damage,
                                       const SkBitmap& bitmap) {
  if (bitmap.drawsNothing()) {
    return;
  }
  // Frames are painted whole, so the dirty part is the whole frame.
  FrameSubscriberCallback callback = callback_;
  callback.Run(gfx::Image::CreateFrom1xBitmap(bitmap), damage);
}

}  // namespace vireo
