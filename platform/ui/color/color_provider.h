#ifndef PLATFORM_UI_COLOR_COLOR_PROVIDER_H_
#define PLATFORM_UI_COLOR_COLOR_PROVIDER_H_

#include <map>

#include "platform/skia/sk_color.h"

namespace ui {

using ColorId = int;

// Colour ids the toolkit resolves.
inline constexpr ColorId kColorMenuBarBackground = 350;
// A drop-down list of choices: its background, its selected row, a row's
// main text and its secondary text, and its border.
inline constexpr ColorId kColorDropdownBackground = 388;
inline constexpr ColorId kColorDropdownBackgroundSelected = 389;
inline constexpr ColorId kColorDropdownForeground = 390;
inline constexpr ColorId kColorDropdownForegroundSecondary = 391;
inline constexpr ColorId kColorMenuBorder = 500;

// The colours of the toolkit's current theme, by id. One provider serves
// every widget: this machine has one theme. An id without a colour answers
// the placeholder colour, so a missing entry shows in a test. UI thread
// only.
class ColorProvider {
 public:
  static constexpr SkColor kPlaceholderColor = 0xFFFF00FF;

  ColorProvider();
  ColorProvider(const ColorProvider&) = delete;
  ColorProvider& operator=(const ColorProvider&) = delete;
  ~ColorProvider();

  static ColorProvider* GetDefault();
  // The theme's whole palette, light or dark: every named id of the
  // colour table, the toolkit's own colours over it in the light one.
  static const ColorProvider* GetForColorScheme(bool dark);

  SkColor GetColor(ColorId id) const;

#if defined(VIREO_TESTING)
  // Changes a colour, as a theme change would; the widgets learn of it
  // only through their theme-changed notice.
  void SetColorForTesting(ColorId id, SkColor color) {
    colors_[id] = color;
  }
  void ResetForTesting();
#endif

 private:
  std::map<ColorId, SkColor> colors_;
};

}  // namespace ui

#endif  // PLATFORM_UI_COLOR_COLOR_PROVIDER_H_
