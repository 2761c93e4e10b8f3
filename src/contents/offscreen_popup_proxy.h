#ifndef SRC_CONTENTS_OFFSCREEN_POPUP_PROXY_H_
#define SRC_CONTENTS_OFFSCREEN_POPUP_PROXY_H_

#include "platform/base/memory/weak_ptr.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/ui/gfx/geometry/rect.h"

namespace views {
class View;
}  // namespace views

namespace vireo {

// Where a popup of a contents rendered without a window draws: the last
// bitmap it painted and its bounds in the contents' view, which the
// offscreen view lays over its frames. Owned by the popup's view. UI
// thread.
class OffscreenPopupProxy {
 public:
  explicit OffscreenPopupProxy(views::View* view) : view_(view) {}
  OffscreenPopupProxy(const OffscreenPopupProxy&) = delete;
  OffscreenPopupProxy& operator=(const OffscreenPopupProxy&) = delete;

  views::View* view() const { return view_; }
  void DetachView() { view_ = nullptr; }
  void SetBounds(const gfx::Rect& bounds) { bounds_ = bounds; }
  const gfx::Rect& bounds() const { return bounds_; }
  // Only a bitmap of the bounds' size is kept (and drawn); another stays
  // unseen, the last one in its place.
  void StoreBitmap(const SkBitmap& bitmap) {
    if (bitmap.width() != bounds_.width() ||
        bitmap.height() != bounds_.height()) {
      return;
    }
    bitmap_ = bitmap;
    ++bitmaps_stored_;
  }
  const SkBitmap& bitmap() const { return bitmap_; }
  int bitmaps_stored() const { return bitmaps_stored_; }
  base::WeakPtr<OffscreenPopupProxy> GetWeakPtr() {
    return weak_factory_.GetWeakPtr();
  }

 private:
  views::View* view_;  // The popup's view; null once it went.
  gfx::Rect bounds_;
  SkBitmap bitmap_;
  int bitmaps_stored_ = 0;
  base::WeakPtrFactory<OffscreenPopupProxy> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_CONTENTS_OFFSCREEN_POPUP_PROXY_H_
