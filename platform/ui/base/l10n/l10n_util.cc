/*
 * Looks up interface texts by id, fills in their arguments and settles the application's locale.
 * The text functions all go through GetStringUTF16, so without a shared resource bundle they give
 * empty texts. GetApplicationLocale sets the ICU default locale that plural formatting reads, so
 * plurals follow the chosen language only once it has run.
 */
#include "platform/ui/base/l10n/l10n_util.h"

#include <unicode/locid.h>
#include <unicode/msgfmt.h>

#include <algorithm>

#include "platform/base/i18n/locale.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/ui/base/resource/resource_bundle.h"

namespace l10n_util {
namespace {

// The canonical tag of `locale` when ICU knows its language, else empty.
std::string KnownLocale(const std::string& locale) {
  if (locale.empty()) {
    return {};
  }
  // POSIX names ("pt_BR") are accepted too.
  std::string tag_text = locale;
  std::replace(tag_text.begin(), tag_text.end(), '_', '-');
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale parsed = icu::Locale::forLanguageTag(tag_text, status);
  // ICU can parse a well-formed tag for a language it has no data on; the empty ISO 639 code turns
  // such a tag down.
  if (U_FAILURE(status) || parsed.isBogus() ||
      *parsed.getISO3Language() == '\0') {
    return {};
  }
  std::string tag = parsed.toLanguageTag<std::string>(status);
  return U_FAILURE(status) ? std::string() : tag;
}

}  // namespace

std::u16string GetStringUTF16(int message_id) {
  if (!ui::ResourceBundle::HasSharedInstance()) {
    return std::u16string();
  }
  return ui::ResourceBundle::GetSharedInstance().GetLocalizedString(message_id);
}

std::string GetStringUTF8(int message_id) {
  return base::UTF16ToUTF8(GetStringUTF16(message_id));
}

std::string GetApplicationLocale(const std::string& pref_locale) {
  std::string locale = KnownLocale(pref_locale);
  if (locale.empty()) {
    locale = KnownLocale(base::i18n::GetConfiguredLocale());
  }
  if (locale.empty()) {
    locale = "en-US";
  }
  base::i18n::SetICUDefaultLocale(locale);
  return locale;
}

std::u16string GetStringFUTF16(int message_id, const std::u16string& a) {
  std::u16string text = GetStringUTF16(message_id);
  const size_t at = text.find(u"$1");
  // Only the first "$1" is replaced, and a "$1" inside `a` stays as it is. A text without the
  // marker comes back unchanged.
  if (at != std::u16string::npos) {
    text.replace(at, 2, a);
  }
  return text;
}

std::u16string GetPluralStringFUTF16(int message_id, int number) {
  const std::u16string pattern = GetStringUTF16(message_id);
  if (pattern.empty()) {
    return {};
  }
  UErrorCode status = U_ZERO_ERROR;
  icu::MessageFormat format(
      icu::UnicodeString(pattern.data(), static_cast<int32_t>(pattern.size())),
      icu::Locale::getDefault(), status);
  if (U_FAILURE(status)) {
    return {};
  }
  // The number is argument 0, so the pattern must refer to it that way: "{0, plural, one {# file}
  // other {# files}}" gives "3 files" for 3 in an English locale.
  const icu::Formattable arguments[] = {static_cast<int32_t>(number)};
  icu::UnicodeString result;
  icu::FieldPosition position;
  format.format(arguments, 1, result, position, status);
  if (U_FAILURE(status)) {
    return {};
  }
  return std::u16string(result.getBuffer(),
                        result.getBuffer() + result.length());
}

}  // namespace l10n_util
