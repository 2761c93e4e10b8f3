#ifndef PLATFORM_UI_GFX_GEOMETRY_RECT_H_
#define PLATFORM_UI_GFX_GEOMETRY_RECT_H_

#include "platform/ui/gfx/geometry/size.h"

namespace gfx {

// An integer rectangle: origin and a size that is never negative.
class Rect {
 public:
  constexpr Rect() = default;
  constexpr Rect(int x, int y, int width, int height)
      : x_(x), y_(y), size_(width, height) {}

  constexpr int x() const { return x_; }
  constexpr int y() const { return y_; }
  constexpr int width() const { return size_.width(); }
  constexpr int height() const { return size_.height(); }
  constexpr const Size& size() const { return size_; }
  constexpr bool IsEmpty() const { return size_.IsEmpty(); }
  bool operator==(const Rect& other) const = default;

 private:
  int x_ = 0;
  int y_ = 0;
  Size size_;
};

}  // namespace gfx

#endif  // PLATFORM_UI_GFX_GEOMETRY_RECT_H_
