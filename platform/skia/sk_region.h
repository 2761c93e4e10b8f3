#ifndef PLATFORM_SKIA_SK_REGION_H_
#define PLATFORM_SKIA_SK_REGION_H_

#include <cstdint>
#include <vector>

// A set of integer points, built from rectangles united with it or cut out
// of it.
class SkRegion {
 public:
  struct Rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
  };
  enum Op { kUnion_Op, kDifference_Op };

  // Unites the rectangle with the region or cuts it out; an empty one
  // changes nothing. Whether the region is not empty afterwards.
  bool op(const Rect& rect, Op op);
  bool contains(int32_t x, int32_t y) const;
  bool isEmpty() const { return rects_.empty(); }
  void setEmpty() { rects_.clear(); }

 private:
  std::vector<Rect> rects_;  // None empty; they may overlap.
};

#endif  // PLATFORM_SKIA_SK_REGION_H_
