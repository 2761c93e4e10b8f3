/*
 * Looks colours up in a map that a provider fills from one built-in table when it is made; a reset
 * for tests builds the same table again.
 */
#include "platform/ui/color/color_provider.h"

#include "platform/base/no_destructor.h"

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
  // Built on the first call and never destroyed, so its colours stay readable while the process
  // exits.
  static base::NoDestructor<ColorProvider> provider;
  return provider.get();
}

SkColor ColorProvider::GetColor(ColorId id) const {
  // Using `find` keeps the lookup const: an unknown id adds no entry.
  auto it = colors_.find(id);
  return it == colors_.end() ? kPlaceholderColor : it->second;
}

#if defined(VIREO_TESTING)
void ColorProvider::ResetForTesting() {
  colors_ = DefaultColors();
}
#endif

}  // namespace ui
