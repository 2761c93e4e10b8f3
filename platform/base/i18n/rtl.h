#ifndef PLATFORM_BASE_I18N_RTL_H_
#define PLATFORM_BASE_I18N_RTL_H_

#include <string_view>

namespace base::i18n {

enum TextDirection {
  UNKNOWN_DIRECTION = 0,
  RIGHT_TO_LEFT = 1,
  LEFT_TO_RIGHT = 2,
};

// Forces the direction of the user interface: "ltr" or "rtl".
inline constexpr char kForceUIDirectionSwitch[] = "force-ui-direction";
inline constexpr char kForceDirectionLtr[] = "ltr";
inline constexpr char kForceDirectionRtl[] = "rtl";

// The direction of `locale` without ICU, usable before ICU is set up: the
// forced direction of the current command line when it names one, else
// right to left exactly for the languages written that way (the text of
// `locale` before its first '-' or '_').
TextDirection GetTextDirectionForLocaleInStartUp(std::string_view locale);

// Whether the user interface runs right to left: set from the locale each
// time ICU's default locale is set (`SetICUDefaultLocale`); left to right
// until then.
bool IsRTL();
void SetRTLForLocale(std::string_view locale);
#if defined(VIREO_TESTING)
void SetRTLForTesting(bool rtl);
#endif

}  // namespace base::i18n

#endif  // PLATFORM_BASE_I18N_RTL_H_
