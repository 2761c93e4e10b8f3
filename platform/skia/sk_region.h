#ifndef PLATFORM_SKIA_SK_REGION_H_
#define PLATFORM_SKIA_SK_REGION_H_

#include <cstdint>
#include <vector>

// A set of integer points: the union of the rectangles added to it.
class SkRegion {
 public:
  struct Rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
  };
  enum Op { kUnion_Op };

  // Adds the rectangle; an empty one changes nothing. Whether the region
  // is not empty afterwards.
  bool op(const Rect& rect, Op op);
  bool contains(int32_t x, int32_t y) const;
  bool isEmpty() const { return rects_.empty(); }
  void setEmpty() { rects_.clear(); }

 private:
  std::vector<Rect> rects_;  // None empty.
};

#endif  // PLATFORM_SKIA_SK_REGION_H_
