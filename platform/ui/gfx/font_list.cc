#include "platform/ui/gfx/font_list.h"

#include <algorithm>

#include "platform/base/no_destructor.h"
#include "platform/base/strings/string_split.h"

namespace gfx {
namespace {

std::vector<std::string>& InstalledFonts() {
  static base::NoDestructor<std::vector<std::string>> families;
  return *families;
}

}  // namespace

// static
std::string FontList::FirstAvailableOrFirst(std::string_view font_name_list) {
  std::vector<std::string> families = base::SplitString(
      font_name_list, ",", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY);
  if (families.empty()) {
    return std::string();
  }
  const std::vector<std::string>& installed = InstalledFonts();
  for (const std::string& family : families) {
    if (std::find(installed.begin(), installed.end(), family) !=
        installed.end()) {
      return family;
    }
  }
  return families.front();
}

#if defined(VIREO_TESTING)
// static
void FontList::SetInstalledFontsForTesting(std::vector<std::string> families) {
  InstalledFonts() = std::move(families);
}
#endif

}  // namespace gfx
