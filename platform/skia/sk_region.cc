/*
 * Keeps a point set as a list of half-open integer rectangles. A union just appends, so entries
 * may overlap, while a difference splits each stored rectangle around the cut and replaces the
 * list.
 */
#include "platform/skia/sk_region.h"

#include <algorithm>

namespace {

bool IsEmptyRect(const SkRegion::Rect& rect) {
  return rect.left >= rect.right || rect.top >= rect.bottom;
}

// Appends the parts of `rect` outside `cut`: at most four bands.
void AppendOutside(const SkRegion::Rect& rect,
                   const SkRegion::Rect& cut,
                   std::vector<SkRegion::Rect>* out) {
  const SkRegion::Rect overlap = {
      std::max(rect.left, cut.left), std::max(rect.top, cut.top),
      std::min(rect.right, cut.right), std::min(rect.bottom, cut.bottom)};
  if (IsEmptyRect(overlap)) {
    out->push_back(rect);
    return;
  }
  // Full-width bands above and below the overlap, then the strips left and right of it: cutting
  // (2,2,4,4) from (0,0,6,6) leaves (0,0,6,2), (0,4,6,6), (0,2,2,4) and (4,2,6,4).
  const SkRegion::Rect pieces[] = {
      {rect.left, rect.top, rect.right, overlap.top},
      {rect.left, overlap.bottom, rect.right, rect.bottom},
      {rect.left, overlap.top, overlap.left, overlap.bottom},
      {overlap.right, overlap.top, rect.right, overlap.bottom},
  };
  for (const SkRegion::Rect& piece : pieces) {
    if (!IsEmptyRect(piece)) {
      out->push_back(piece);
    }
  }
}

}  // namespace

bool SkRegion::op(const Rect& rect, Op op) {
  // An empty rectangle must not get into the list, because isEmpty only looks at whether the list
  // has entries.
  if (IsEmptyRect(rect)) {
    return !isEmpty();
  }
  if (op == kUnion_Op) {
    rects_.push_back(rect);
    return true;
  }
  std::vector<Rect> kept;
  for (const Rect& existing : rects_) {
    AppendOutside(existing, rect, &kept);
  }
  rects_ = std::move(kept);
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
