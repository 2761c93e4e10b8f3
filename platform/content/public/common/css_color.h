#ifndef PLATFORM_CONTENT_PUBLIC_COMMON_CSS_COLOR_H_
#define PLATFORM_CONTENT_PUBLIC_COMMON_CSS_COLOR_H_

#include <cstdint>
#include <string_view>

namespace content {

// Parses a CSS colour: #RGB, #RGBA, #RRGGBB, #RRGGBBAA (alpha last), and
// rgb(), rgba(), hsl() and hsla() with comma-separated components.
// On success `color` is ARGB (alpha in the top byte).
bool ParseCssColorString(std::string_view text, uint32_t* color);

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_COMMON_CSS_COLOR_H_
