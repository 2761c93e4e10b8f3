/*
 * Relays painted frames from an offscreen view to a subscriber's callback. The constructor makes
 * the view with OnFrame as its sink; OnFrame filters, copies and delivers within one call, so no
 * frame is kept between calls.
 */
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
  // Bound weakly, so a frame reported after destruction is a no-op.
  frames_ = std::make_unique<OffscreenRenderView>(
      std::move(contents),
      base::BindRepeating(&FrameCaptureSubscription::OnFrame,
                          weak_factory_.GetWeakPtr()));
  frames_->SetFrameRate(kFrameRate);
}

FrameCaptureSubscription::~FrameCaptureSubscription() = default;

void FrameCaptureSubscription::OnFrame(const gfx::Rect& damage,
                                       const SkBitmap& bitmap,
                                       OffscreenTextureFrame* /*texture*/) {
  if (bitmap.drawsNothing() || damage.IsEmpty()) {
    return;
  }
  // A frame painted before the page was resized is dropped: the next one,
  // at the new size, comes whole.
  if (gfx::Size(bitmap.width(), bitmap.height()) != frames_->OutputSize()) {
    // The dropped frame's damage would otherwise be lost to a subscriber that gets only changed
    // parts.
    frames_->DamageWhole();
    return;
  }
  // Each image has pixels of its own, never the view's frame.
  SkBitmap delivered;
  gfx::Rect rect(0, 0, bitmap.width(), bitmap.height());
  if (only_dirty_) {
    SkBitmap part;
    // The subset shares the view's pixels, so it serves only as the source of the copy. Damage of
    // 30x40 at (10, 20) inside the bitmap gives a 30x40 image, with rect keeping the (10, 20)
    // offset.
    if (!bitmap.extractSubset(&part, damage.x(), damage.y(), damage.width(),
                              damage.height())) {
      return;
    }
    rect = damage;
    if (!delivered.tryAllocN32Pixels(part.width(), part.height())) {
      return;
    }
    delivered.writePixels(part.pixmap(), 0, 0);
  } else {
    if (!delivered.tryAllocN32Pixels(bitmap.width(), bitmap.height())) {
      return;
    }
    delivered.writePixels(bitmap.pixmap(), 0, 0);
  }
  // Run from a local copy, since the subscriber may destroy this object during the call; no member
  // is touched afterwards.
  FrameSubscriberCallback callback = callback_;
  callback.Run(gfx::Image::CreateFrom1xBitmap(delivered), rect);
}

}  // namespace vireo
