/*
 * Checks how the application's locale is chosen: a usable preference wins, then the locale from
 * the environment, then en-US. The tests change process-wide environment variables and clear those
 * they set. Choosing a locale also changes ICU's default, which is checked alongside.
 */
#include "platform/ui/base/l10n/l10n_util.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unicode/locid.h>

#include "platform/base/i18n/locale.h"

namespace {

TEST(L10nUtilTest, ApplicationLocaleFallsBackThroughTheUsersLocale) {
  struct Case {
    const char* pref;
    const char* lang;
    const char* locale;
  } const cases[] = {
      {"fr", "de_DE.UTF-8", "fr"}, {"en-us", "", "en-US"},
      {"pt_BR", "", "pt-BR"},      {"", "de_DE.UTF-8", "de-DE"},
      {"", "sv_SE@euro", "sv-SE"}, {"!!", "de_DE.UTF-8", "de-DE"},
      {"", "C.UTF-8", "en-US"},    {"", "POSIX", "en-US"},
      {"", "", "en-US"},
  };
  // Both variables take precedence over LANG and would hide the value set for each case.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pref) + " / " + c.lang);
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(l10n_util::GetApplicationLocale(c.pref), c.locale);
    // ICU calls do nothing when handed a failed status, so it starts fresh each time.
    UErrorCode status = U_ZERO_ERROR;
    EXPECT_EQ(icu::Locale::getDefault().toLanguageTag<std::string>(status),
              c.locale);
  }
  unsetenv("LANG");
}

TEST(L10nUtilTest, ConfiguredLocaleReadsTheVariablesInOrder) {
  setenv("LC_ALL", "ja_JP.UTF-8", 1);
  setenv("LANG", "fr_FR.UTF-8", 1);
  EXPECT_EQ(base::i18n::GetConfiguredLocale(), "ja-JP");
  unsetenv("LC_ALL");
  EXPECT_EQ(base::i18n::GetConfiguredLocale(), "fr-FR");
  unsetenv("LANG");
}

}  // namespace
