#ifndef PLATFORM_BLINK_RENDERER_PAGE_CSS_MATH_H_
#define PLATFORM_BLINK_RENDERER_PAGE_CSS_MATH_H_

#include <litehtml.h>

#include <optional>
#include <string_view>

namespace blink {

// What the terms of a math function in a length resolve against; a NaN
// `percent` leaves percentages unresolved.
struct MathBases {
  float percent;
  float font_size;
  float root_font_size;
  float viewport_width;
  float viewport_height;
};

// Whether `text` is a calc(), min(), max() or clamp() length.
bool IsMathLength(std::string_view text);

// The pixels of the math function `text`; nullopt where it does not parse,
// mixes a length with a number, or needs a percentage it has no base for.
std::optional<float> EvaluateMathLength(std::string_view text,
                                        const MathBases& bases);

// The bases of `element`'s lengths: its font size, the root's, the
// viewport's, percentages of `percent` (NaN for none).
MathBases MathBasesOf(const litehtml::element& element, float percent);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_CSS_MATH_H_
