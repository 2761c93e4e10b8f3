/*
 * Formats an integer with an ICU formatter created on each call, so a changed default locale
 * applies from the next call.
 */
#include "platform/base/i18n/number_formatting.h"

#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <memory>

namespace base {

std::u16string FormatNumber(int64_t number) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> format(
      icu::NumberFormat::createInstance(status));
  if (U_FAILURE(status) || !format) {
    const std::string plain = std::to_string(number);
    // The plain text is only ASCII digits and perhaps a minus sign, so widening char by char is
    // valid UTF-16.
    return std::u16string(plain.begin(), plain.end());
  }
  icu::UnicodeString text;
  format->format(static_cast<int64_t>(number), text);
  return std::u16string(text.getBuffer(), text.getBuffer() + text.length());
}

}  // namespace base
