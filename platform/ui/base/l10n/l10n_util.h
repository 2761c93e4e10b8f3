#ifndef PLATFORM_UI_BASE_L10N_L10N_UTIL_H_
#define PLATFORM_UI_BASE_L10N_L10N_UTIL_H_

#include <string>

namespace l10n_util {

// The localized text of `message_id` from the shared resource bundle; empty
// when there is no shared bundle or it has no such text.
std::u16string GetStringUTF16(int message_id);
std::string GetStringUTF8(int message_id);
// The text of `message_id` with "$1" replaced by `a`.
std::u16string GetStringFUTF16(int message_id, const std::u16string& a);
// The text of `message_id`, an ICU plural message, formatted for `number`
// in the default locale; empty when the message does not format.
std::u16string GetPluralStringFUTF16(int message_id, int number);

// The locale the application's user interface uses: `pref_locale` when it
// names a language ICU knows, else the user's configured locale, else
// "en-US"; in canonical BCP 47 form. Also makes it ICU's default locale.
std::string GetApplicationLocale(const std::string& pref_locale);

}  // namespace l10n_util

#endif  // PLATFORM_UI_BASE_L10N_L10N_UTIL_H_
