/*
 * Holds an x and y offset pair, zero by default; being a distinct type, it does not convert
 * implicitly to or from Point.
 */
#ifndef PLATFORM_UI_GFX_GEOMETRY_VECTOR2D_H_
#define PLATFORM_UI_GFX_GEOMETRY_VECTOR2D_H_

namespace gfx {

// An integer offset.
class Vector2d {
 public:
  constexpr Vector2d() = default;
  constexpr Vector2d(int x, int y) : x_(x), y_(y) {}

  constexpr int x() const { return x_; }
  constexpr int y() const { return y_; }
  bool operator==(const Vector2d& other) const = default;

 private:
  int x_ = 0;
  int y_ = 0;
};

}  // namespace gfx

#endif  // PLATFORM_UI_GFX_GEOMETRY_VECTOR2D_H_
