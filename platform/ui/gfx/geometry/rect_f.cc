/*
 * Turns a float rectangle into the integer one around it by rounding its edges outward and
 * saturating whatever an int cannot hold.
 */
#include "platform/ui/gfx/geometry/rect_f.h"

#include <cmath>
#include <limits>

namespace gfx {
namespace {

int SaturatedInt(double value) {
  // NaN fails both range comparisons below, and casting it to int would be undefined.
  if (std::isnan(value)) {
    return 0;
  }
  if (value >= std::numeric_limits<int>::max()) {
    return std::numeric_limits<int>::max();
  }
  if (value <= std::numeric_limits<int>::min()) {
    return std::numeric_limits<int>::min();
  }
  return static_cast<int>(value);
}

}  // namespace

Rect ToEnclosingRect(const RectF& rect) {
  const int left = SaturatedInt(std::floor(rect.x()));
  const int top = SaturatedInt(std::floor(rect.y()));
  // For x 0.5 and width 1.2, left is 0 and right is ceil(1.7) = 2, so width is 2.
  const int right =
      SaturatedInt(std::ceil(static_cast<double>(rect.x()) + rect.width()));
  const int bottom =
      SaturatedInt(std::ceil(static_cast<double>(rect.y()) + rect.height()));
  const int64_t width = static_cast<int64_t>(right) - left;
  const int64_t height = static_cast<int64_t>(bottom) - top;
  return Rect(left, top, SaturatedInt(static_cast<double>(width)),
              SaturatedInt(static_cast<double>(height)));
}

}  // namespace gfx
