#ifndef PLATFORM_UI_GFX_FONT_LIST_H_
#define PLATFORM_UI_GFX_FONT_LIST_H_

#include <string>
#include <string_view>
#include <vector>

namespace gfx {

// Font lists as the engine names them: family names separated by commas.
class FontList {
 public:
  FontList() = delete;

  // The first family of `font_name_list` that is installed, else its first
  // family; empty entries are skipped. This build knows no installed fonts
  // unless a test names them, so it answers the first family.
  static std::string FirstAvailableOrFirst(std::string_view font_name_list);

#if defined(VIREO_TESTING)
  static void SetInstalledFontsForTesting(std::vector<std::string> families);
#endif
};

}  // namespace gfx

#endif  // PLATFORM_UI_GFX_FONT_LIST_H_
