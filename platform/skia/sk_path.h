#ifndef PLATFORM_SKIA_SK_PATH_H_
#define PLATFORM_SKIA_SK_PATH_H_

#include <vector>

// A geometric path. This build draws nothing: the path records the shapes
// added to it, so that their geometry can be read back.
class SkPath {
 public:
  struct RoundRect {
    float left;
    float top;
    float right;
    float bottom;
    float radius_x;
    float radius_y;
    bool operator==(const RoundRect& other) const = default;
  };

  // A rectangle with four equal elliptic corners.
  SkPath& addRoundRect(float left,
                       float top,
                       float right,
                       float bottom,
                       float radius_x,
                       float radius_y);

  bool isEmpty() const { return round_rects_.empty(); }
  const std::vector<RoundRect>& round_rects() const { return round_rects_; }

  bool operator==(const SkPath& other) const = default;

 private:
  std::vector<RoundRect> round_rects_;
};

#endif  // PLATFORM_SKIA_SK_PATH_H_
