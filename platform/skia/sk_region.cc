#include "platform/skia/sk_region.h"

bool SkRegion::op(const Rect& rect, Op /*op*/) {
  if (rect.left < rect.right && rect.top < rect.bottom) {
    rects_.push_back(rect);
  }
  return !isEmpty();
}

bool SkRegion::contains(int32_t x, int32_t y) const {
  for (const Rect& rect : rects_) {
    if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) {
      return true;
    }
  }
  return false;
}
