#ifndef PLATFORM_UI_COLOR_COLOR_ID_TABLE_H_
#define PLATFORM_UI_COLOR_COLOR_ID_TABLE_H_

#include <string>

#include "platform/skia/sk_color.h"
#include "platform/ui/color/color_provider.h"

namespace ui {

// The theme's named colour ids, in two sets: the toolkit's own ("ui") and
// the runtime's ("chrome"); the ids between them are unnamed.
inline constexpr ColorId kUiColorIdsBegin = 0;
inline constexpr ColorId kUiColorIdsEnd = 572;
inline constexpr ColorId kChromeColorIdsBegin = 579;
inline constexpr ColorId kChromeColorIdsEnd = 1393;

// The CSS custom-property name of a named id ("--" and the set's prefix,
// a colour family and a step); empty for an id outside both sets.
std::string ColorIdName(ColorId id);
// The palette's colour of a named id: each family is one hue, its steps
// run from the lightest to the darkest in the light palette and the other
// way round in the dark one. Ids outside the sets answer the placeholder.
SkColor PaletteColor(ColorId id, bool dark);

// "#rrggbb" for an opaque colour, else "rgb(r g b / alpha)".
std::string SkColorToCssText(SkColor color);
// "r, g, b", for rgb(var(--name-rgb) / alpha) in a stylesheet.
std::string SkColorToRgbText(SkColor color);

}  // namespace ui

#endif  // PLATFORM_UI_COLOR_COLOR_ID_TABLE_H_
