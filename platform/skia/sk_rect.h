/*
 * Holds a rectangle as four edges and derives its size from them, with factories for edges, origin
 * plus size, and size alone.
 */
#ifndef PLATFORM_SKIA_SK_RECT_H_
#define PLATFORM_SKIA_SK_RECT_H_

// A rectangle of floats: left, top, right and bottom edges.
struct SkRect {
  float fLeft = 0;
  float fTop = 0;
  float fRight = 0;
  float fBottom = 0;

  static constexpr SkRect MakeLTRB(float l, float t, float r, float b) {
    return {l, t, r, b};
  }
  static constexpr SkRect MakeXYWH(float x, float y, float w, float h) {
    return {x, y, x + w, y + h};
  }
  static constexpr SkRect MakeWH(float w, float h) { return {0, 0, w, h}; }

  constexpr float x() const { return fLeft; }
  constexpr float y() const { return fTop; }
  constexpr float width() const { return fRight - fLeft; }
  constexpr float height() const { return fBottom - fTop; }
  constexpr bool isEmpty() const {
    // The negated comparisons make a NaN edge count as empty, as do edges that are equal or
    // reversed.
    return !(fLeft < fRight) || !(fTop < fBottom);
  }
  bool operator==(const SkRect& other) const = default;
};

#endif  // PLATFORM_SKIA_SK_RECT_H_
