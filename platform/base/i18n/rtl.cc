/*
 * Decides the text direction from a command-line switch or, failing that, from the language part
 * of a locale, and keeps one answer in a process-wide flag. IsRTL only reads that flag, so a later
 * change of switch or locale shows only after SetRTLForLocale runs again.
 */
#include "platform/base/i18n/rtl.h"

#include <algorithm>
#include <string>

#include "platform/base/command_line.h"

namespace base::i18n {
namespace {

// Languages whose script runs right to left.
constexpr std::string_view kRightToLeftLanguages[] = {"ar", "fa", "he", "iw",
                                                      "ps", "ur", "yi"};

TextDirection GetForcedTextDirection() {
  // This may run before the command line is set up; nothing is forced then.
  if (!CommandLine::InitializedForCurrentProcess()) {
    return UNKNOWN_DIRECTION;
  }
  const std::string forced =
      CommandLine::ForCurrentProcess()->GetSwitchValueASCII(
          kForceUIDirectionSwitch);
  if (forced == kForceDirectionRtl) {
    return RIGHT_TO_LEFT;
  }
  if (forced == kForceDirectionLtr) {
    return LEFT_TO_RIGHT;
  }
  return UNKNOWN_DIRECTION;
}

bool g_rtl = false;

}  // namespace

bool IsRTL() {
  return g_rtl;
}

void SetRTLForLocale(std::string_view locale) {
  g_rtl = GetTextDirectionForLocaleInStartUp(locale) == RIGHT_TO_LEFT;
}

#if defined(VIREO_TESTING)
void SetRTLForTesting(bool rtl) {
  g_rtl = rtl;
}
#endif

TextDirection GetTextDirectionForLocaleInStartUp(std::string_view locale) {
  if (TextDirection forced = GetForcedTextDirection();
      forced != UNKNOWN_DIRECTION) {
    return forced;
  }
  // Without a separator the whole text is the language. "ar-EG" and "ar" both match, while "arz"
  // does not.
  std::string_view language = locale.substr(0, locale.find_first_of("-_"));
  return std::find(std::begin(kRightToLeftLanguages),
                   std::end(kRightToLeftLanguages),
                   language) != std::end(kRightToLeftLanguages)
             ? RIGHT_TO_LEFT
             : LEFT_TO_RIGHT;
}

}  // namespace base::i18n
