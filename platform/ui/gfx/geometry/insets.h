#ifndef PLATFORM_UI_GFX_GEOMETRY_INSETS_H_
#define PLATFORM_UI_GFX_GEOMETRY_INSETS_H_

#include <cstdint>
#include <limits>

namespace gfx {

// Distances from the four edges of a rectangle. Bottom and right are cut
// on set so that top + bottom and left + right stay inside the int range.
class Insets {
 public:
  constexpr Insets() = default;
  static Insets TLBR(int top, int left, int bottom, int right) {
    Insets insets;
    insets.set_top(top);
    insets.set_left(left);
    insets.set_bottom(bottom);
    insets.set_right(right);
    return insets;
  }

  constexpr int top() const { return top_; }
  constexpr int left() const { return left_; }
  constexpr int bottom() const { return bottom_; }
  constexpr int right() const { return right_; }

  void set_top(int top) {
    top_ = top;
    bottom_ = ClampBottomOrRight(top_, bottom_);
  }
  void set_left(int left) {
    left_ = left;
    right_ = ClampBottomOrRight(left_, right_);
  }
  void set_bottom(int bottom) { bottom_ = ClampBottomOrRight(top_, bottom); }
  void set_right(int right) { right_ = ClampBottomOrRight(left_, right); }

  bool operator==(const Insets& other) const = default;

 private:
  static constexpr int ClampBottomOrRight(int first, int second) {
    const int64_t sum = static_cast<int64_t>(first) + second;
    if (sum > std::numeric_limits<int>::max()) {
      return std::numeric_limits<int>::max() - first;
    }
    if (sum < std::numeric_limits<int>::min()) {
      return std::numeric_limits<int>::min() - first;
    }
    return second;
  }

  int top_ = 0;
  int left_ = 0;
  int bottom_ = 0;
  int right_ = 0;
};

}  // namespace gfx

#endif  // PLATFORM_UI_GFX_GEOMETRY_INSETS_H_
