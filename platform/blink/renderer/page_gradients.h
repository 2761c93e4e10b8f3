#ifndef PLATFORM_BLINK_RENDERER_PAGE_GRADIENTS_H_
#define PLATFORM_BLINK_RENDERER_PAGE_GRADIENTS_H_

#include <string_view>

typedef struct _cairo cairo_t;

namespace blink {

// The image URL scheme the page document gives gradients in for the
// layout: "linear;<angle in degrees>;<r>,<g>,<b>,<a>@<stop or empty>|..."
// after it (radial and repeating kinds alike); a conic one adds its
// centre, ";<x>;<y>" (each a percentage or pixels), its angle the start.
inline constexpr std::string_view kGradientScheme = "vireo-gradient:";

// Paints the gradient `image` (with its scheme) over the box (x, y,
// width, height) of `cr`, within the current clip. False when `image` is
// no gradient or does not parse.
bool PaintGradient(cairo_t* cr,
                   std::string_view image,
                   double x,
                   double y,
                   double width,
                   double height);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_GRADIENTS_H_
