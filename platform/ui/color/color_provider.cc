/*
 * Maps colour ids to colours from a small built-in table, and builds whole light and dark palettes
 * on request. Each provider starts with the built-in table; the two palette providers have theirs
 * replaced on first use. They are separate objects from the default provider, so a colour changed
 * there does not reach them.
 */
#include "platform/ui/color/color_provider.h"

#include <utility>

#include "platform/base/no_destructor.h"
#include "platform/ui/color/color_id_table.h"

namespace ui {
namespace {

std::map<ColorId, SkColor> DefaultColors() {
  return {
      {kColorMenuBarBackground, 0xFFF0F0F0},
      {kColorDropdownBackground, 0xFFFFFFFF},
      {kColorDropdownBackgroundSelected, 0xFFD3E3FD},
      {kColorDropdownForeground, 0xFF1F1F1F},
      {kColorDropdownForegroundSecondary, 0xFF474747},
      {kColorMenuBorder, 0xFF747775},
  };
}

}  // namespace

ColorProvider::ColorProvider() : colors_(DefaultColors()) {}

ColorProvider::~ColorProvider() = default;

// static
ColorProvider* ColorProvider::GetDefault() {
  static base::NoDestructor<ColorProvider> provider;
  return provider.get();
}

// static
const ColorProvider* ColorProvider::GetForColorScheme(bool dark) {
  static base::NoDestructor<ColorProvider> light;
  static base::NoDestructor<ColorProvider> night;
  ColorProvider* provider = dark ? night.get() : light.get();
  static bool filled[2] = {false, false};
  // `dark` indexes the flags as 0 or 1, so each scheme is filled once.
  if (!filled[dark]) {
    filled[dark] = true;
    std::map<ColorId, SkColor> colors;
    for (ColorId id = kUiColorIdsBegin; id < kChromeColorIdsEnd; ++id) {
      if (!ColorIdName(id).empty()) {
        colors[id] = PaletteColor(id, dark);
      }
    }
    // Must follow the palette loop, so that the built-in colours win for the ids both give. The
    // dark palette keeps the table's own values.
    if (!dark) {
      for (const auto& [id, color] : DefaultColors()) {
        colors[id] = color;
      }
    }
    provider->colors_ = std::move(colors);
  }
  return provider;
}

SkColor ColorProvider::GetColor(ColorId id) const {
  auto it = colors_.find(id);
  return it == colors_.end() ? kPlaceholderColor : it->second;
}

#if defined(VIREO_TESTING)
void ColorProvider::ResetForTesting() {
  colors_ = DefaultColors();
}
#endif

}  // namespace ui
