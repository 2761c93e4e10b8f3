#ifndef PLATFORM_BASE_I18N_LOCALE_H_
#define PLATFORM_BASE_I18N_LOCALE_H_

#include <string>

namespace base::i18n {

// The user's locale as the environment names it (LC_ALL, then LC_MESSAGES,
// then LANG), in BCP 47 form ("fr-FR" for "fr_FR.UTF-8"); "en-US" when none
// is set or it is "C" or "POSIX".
std::string GetConfiguredLocale();

// Makes `locale` ICU's default locale.
void SetICUDefaultLocale(const std::string& locale);

}  // namespace base::i18n

#endif  // PLATFORM_BASE_I18N_LOCALE_H_
