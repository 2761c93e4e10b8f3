#ifndef PLATFORM_UI_GFX_GEOMETRY_RECT_F_H_
#define PLATFORM_UI_GFX_GEOMETRY_RECT_F_H_

#include "platform/ui/gfx/geometry/rect.h"

namespace gfx {

// Sizes at or below this are taken as empty, so float noise never makes a
// degenerate size positive.
inline constexpr float kTrivialFloatSize = 8.0f * 1.1920929e-7f;

// A size of floats; a dimension that is not above `kTrivialFloatSize`
// (negative values and NaN included) is stored as 0.
class SizeF {
 public:
  constexpr SizeF() = default;
  constexpr SizeF(float width, float height)
      : width_(Clamp(width)), height_(Clamp(height)) {}

  constexpr float width() const { return width_; }
  constexpr float height() const { return height_; }
  bool operator==(const SizeF& other) const = default;

 private:
  static constexpr float Clamp(float value) {
    return value > kTrivialFloatSize ? value : 0.0f;
  }

  float width_ = 0;
  float height_ = 0;
};

// A rectangle of floats with a clamped size.
class RectF {
 public:
  constexpr RectF() = default;
  constexpr RectF(float x, float y, float width, float height)
      : x_(x), y_(y), size_(width, height) {}

  constexpr float x() const { return x_; }
  constexpr float y() const { return y_; }
  constexpr float width() const { return size_.width(); }
  constexpr float height() const { return size_.height(); }
  constexpr float right() const { return x_ + size_.width(); }
  constexpr float bottom() const { return y_ + size_.height(); }
  bool operator==(const RectF& other) const = default;

 private:
  float x_ = 0;
  float y_ = 0;
  SizeF size_;
};

// The smallest integer rectangle that contains `rect` (edges floored and
// ceiled, saturating at the int range).
Rect ToEnclosingRect(const RectF& rect);

}  // namespace gfx

#endif  // PLATFORM_UI_GFX_GEOMETRY_RECT_F_H_
