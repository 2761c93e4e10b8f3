#ifndef PLATFORM_BASE_I18N_NUMBER_FORMATTING_H_
#define PLATFORM_BASE_I18N_NUMBER_FORMATTING_H_

#include <cstdint>
#include <string>

namespace base {

// `number` in ICU's default locale, with its digits and grouping; the plain
// decimal text when ICU cannot format it. Any thread.
std::u16string FormatNumber(int64_t number);

}  // namespace base

#endif  // PLATFORM_BASE_I18N_NUMBER_FORMATTING_H_
