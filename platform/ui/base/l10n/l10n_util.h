#ifndef PLATFORM_UI_BASE_L10N_L10N_UTIL_H_
#define PLATFORM_UI_BASE_L10N_L10N_UTIL_H_

#include <string>

namespace l10n_util {

// The localized text of `message_id` from the shared resource bundle; empty
// when there is no shared bundle or it has no such text.
std::u16string GetStringUTF16(int message_id);
std::string GetStringUTF8(int message_id);

}  // namespace l10n_util

#endif  // PLATFORM_UI_BASE_L10N_L10N_UTIL_H_
