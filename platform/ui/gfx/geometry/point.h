/*
 * Holds a coordinate pair in an integer and a float form, both starting at (0, 0) and changed only
 * by assigning a whole new value.
 */
#ifndef PLATFORM_UI_GFX_GEOMETRY_POINT_H_
#define PLATFORM_UI_GFX_GEOMETRY_POINT_H_

namespace gfx {

// An integer point.
class Point {
 public:
  constexpr Point() = default;
  constexpr Point(int x, int y) : x_(x), y_(y) {}

  constexpr int x() const { return x_; }
  constexpr int y() const { return y_; }
  bool operator==(const Point& other) const = default;

 private:
  int x_ = 0;
  int y_ = 0;
};

// A point of 32-bit floats.
class PointF {
 public:
  constexpr PointF() = default;
  constexpr PointF(float x, float y) : x_(x), y_(y) {}

  constexpr float x() const { return x_; }
  constexpr float y() const { return y_; }
  // Compares floats exactly: 0 equals -0, and a NaN coordinate makes a point unequal even to
  // itself.
  bool operator==(const PointF& other) const = default;

 private:
  float x_ = 0;
  float y_ = 0;
};

}  // namespace gfx

#endif  // PLATFORM_UI_GFX_GEOMETRY_POINT_H_
