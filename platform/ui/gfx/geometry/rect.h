#ifndef PLATFORM_UI_GFX_GEOMETRY_RECT_H_
#define PLATFORM_UI_GFX_GEOMETRY_RECT_H_

#include <cstdint>
#include <limits>

#include "platform/ui/gfx/geometry/point.h"
#include "platform/ui/gfx/geometry/size.h"

namespace gfx {

// An integer rectangle: origin and a size that is never negative. The right
// and bottom edges saturate at the int range: a size that would reach past
// it is cut so that `x() + width()` stays representable.
class Rect {
 public:
  constexpr Rect() = default;
  constexpr Rect(int width, int height) : size_(width, height) {}
  constexpr Rect(int x, int y, int width, int height)
      : x_(x), y_(y), size_(ClampLength(x, width), ClampLength(y, height)) {}
  constexpr Rect(const Point& origin, const Size& size)
      : Rect(origin.x(), origin.y(), size.width(), size.height()) {}
  constexpr explicit Rect(const Size& size) : size_(size) {}

  constexpr int x() const { return x_; }
  constexpr int y() const { return y_; }
  constexpr int width() const { return size_.width(); }
  constexpr int height() const { return size_.height(); }
  constexpr int right() const { return x_ + size_.width(); }
  constexpr int bottom() const { return y_ + size_.height(); }
  constexpr Point origin() const { return Point(x_, y_); }
  constexpr const Size& size() const { return size_; }
  constexpr bool IsEmpty() const { return size_.IsEmpty(); }

  void set_x(int x) { *this = Rect(x, y_, width(), height()); }
  void set_y(int y) { *this = Rect(x_, y, width(), height()); }
  void set_width(int width) { *this = Rect(x_, y_, width, height()); }
  void set_height(int height) { *this = Rect(x_, y_, width(), height); }
  void set_origin(const Point& origin) { *this = Rect(origin, size_); }
  void set_size(const Size& size) { *this = Rect(origin(), size); }
  void SetRect(int x, int y, int width, int height) {
    *this = Rect(x, y, width, height);
  }

  bool Contains(int x, int y) const {
    return x >= x_ && x < right() && y >= y_ && y < bottom();
  }
  bool Contains(const Point& point) const {
    return Contains(point.x(), point.y());
  }
  // Whether `other` lies inside this rectangle (an empty one never does).
  bool Contains(const Rect& other) const {
    return !other.IsEmpty() && other.x_ >= x_ && other.right() <= right() &&
           other.y_ >= y_ && other.bottom() <= bottom();
  }
  bool Intersects(const Rect& other) const {
    return !IsEmpty() && !other.IsEmpty() && other.x_ < right() &&
           x_ < other.right() && other.y_ < bottom() && y_ < other.bottom();
  }

  bool operator==(const Rect& other) const = default;

 private:
  // (origin + length, clamped to the int range) - origin, never negative.
  static constexpr int ClampLength(int origin, int length) {
    if (length <= 0) {
      return 0;
    }
    int64_t end = static_cast<int64_t>(origin) + length;
    if (end > std::numeric_limits<int>::max()) {
      end = std::numeric_limits<int>::max();
    }
    const int64_t clamped = end - origin;
    return clamped > 0 ? static_cast<int>(clamped) : 0;
  }

  int x_ = 0;
  int y_ = 0;
  Size size_;
};

}  // namespace gfx

#endif  // PLATFORM_UI_GFX_GEOMETRY_RECT_H_
