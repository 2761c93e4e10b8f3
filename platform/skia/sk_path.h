#ifndef PLATFORM_SKIA_SK_PATH_H_
#define PLATFORM_SKIA_SK_PATH_H_

#include <vector>

#include "platform/skia/sk_rect.h"

// A geometric path: rounded rectangles, ovals, rectangles and contours of
// lines. It records the shapes added to it, so that their geometry can be
// read back; the raster canvas fills and clips with it.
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
  enum class Verb { kMove, kLine, kCubic, kClose };
  // A cubic's end point is (x, y), its control points (x1, y1), (x2, y2).
  struct Element {
    Verb verb;
    float x;
    float y;
    float x1 = 0;
    float y1 = 0;
    float x2 = 0;
    float y2 = 0;
    bool operator==(const Element& other) const = default;
  };

  // A rectangle with four equal elliptic corners.
  SkPath& addRoundRect(float left,
                       float top,
                       float right,
                       float bottom,
                       float radius_x,
                       float radius_y);
  SkPath& addOval(const SkRect& oval);
  SkPath& addRect(const SkRect& rect);
  SkPath& moveTo(float x, float y);
  SkPath& lineTo(float x, float y);
  SkPath& cubicTo(float x1, float y1, float x2, float y2, float x3, float y3);
  SkPath& close();
  // Empties the path.
  SkPath& reset();

  bool isEmpty() const {
    return round_rects_.empty() && ovals_.empty() && rects_.empty() &&
           elements_.empty();
  }
  const std::vector<RoundRect>& round_rects() const { return round_rects_; }
  const std::vector<SkRect>& ovals() const { return ovals_; }
  const std::vector<SkRect>& rects() const { return rects_; }
  // The contours of lines, in the order they were made.
  const std::vector<Element>& elements() const { return elements_; }
  // The line segments of the contours (a close adds none).
  int CountLines() const;

  bool operator==(const SkPath& other) const = default;

 private:
  std::vector<RoundRect> round_rects_;
  std::vector<SkRect> ovals_;
  std::vector<SkRect> rects_;
  std::vector<Element> elements_;
};

#endif  // PLATFORM_SKIA_SK_PATH_H_
