#ifndef SRC_COMMON_COLOR_UTIL_H_
#define SRC_COMMON_COLOR_UTIL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vireo {

// ARGB: alpha in the top byte, then red, green and blue.
using SkColor = uint32_t;

// A colour text of scripts. Unlike CSS, the runtime's 4- and 8-digit
// hexadecimal forms put alpha first (#ARGB, #AARRGGBB); the 3- and 6-digit
// forms are opaque, and the rgb(), rgba(), hsl() and hsla() forms are CSS's.
// Empty for a text that does not parse. Any thread.
std::optional<SkColor> ParseColorString(std::string_view text);

// "#rrggbb": alpha is dropped.
std::string FormatColorRgbHex(SkColor color);
// "rrggbbaa", with alpha last, after a "#" when `with_prefix` is set.
std::string FormatColorRgbaHex(SkColor color, bool with_prefix);

}  // namespace vireo

#endif  // SRC_COMMON_COLOR_UTIL_H_
