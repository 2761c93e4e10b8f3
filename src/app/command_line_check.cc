#include "src/app/command_line_check.h"

#include <wctype.h>

namespace vireo {
namespace {

// Classification of the default locale for wide characters. A surrogate
// half is neither a letter nor blank.
bool IsAlpha(char16_t c) {
  return iswalpha(static_cast<wint_t>(c)) != 0;
}

bool IsSpace(char16_t c) {
  return iswspace(static_cast<wint_t>(c)) != 0;
}

bool IsUrlLike(const std::u16string& arg) {
  size_t colon = arg.find(u':');
  if (colon == std::u16string::npos || colon < 2) {
    return false;
  }
  if (!IsAlpha(arg[0])) {
    return false;
  }
  for (size_t i = 0; i < colon; ++i) {
    if (IsSpace(arg[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool ValidateCommandLineUrls(const std::vector<std::u16string>& args) {
  bool after_url = false;
  for (const std::u16string& arg : args) {
    if (arg == u"--") {
      return true;
    }
    if (after_url) {
      return false;
    }
    after_url = IsUrlLike(arg);
  }
  return true;
}

}  // namespace vireo
