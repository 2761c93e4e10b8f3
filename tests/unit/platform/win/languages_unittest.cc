/*
 * Checks where the user's languages come from and how the Windows calls hand them out. Locale
 * variables are turned into language tags; the thread's list comes back as NUL-separated text, and
 * the globalization list through a class looked up by name. The caret blink time is tested here
 * too.
 */
#include "platform/win/languages.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/win/last_error.h"
#include "platform/win/winrt.h"

namespace {

using Tags = std::vector<std::u16string>;

// Null removes the variable, which is not the same as setting it to an empty string.
void SetOrUnset(const char* name, const char* value) {
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

// LANGUAGE comes before LC_ALL, then LC_MESSAGES, then LANG, and an empty LANGUAGE counts as
// unset. Underscores become hyphens, and the encoding and anything after @ are dropped, so
// de_DE.UTF-8@euro gives de-DE. Empty entries between colons are skipped. C, POSIX or nothing at
// all gives en-US.
TEST(LanguagesTest, LocaleSettingsBecomeTags) {
  struct Case {
    const char* language;
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    Tags tags;
  } cases[] = {
      {"fr_FR:de", "ja_JP.UTF-8", nullptr, nullptr, {u"fr-FR", u"de"}},
      {nullptr, "pt_BR.UTF-8", "de_DE", "it_IT", {u"pt-BR"}},
      {"", nullptr, "de_DE.UTF-8@euro", "it_IT", {u"de-DE"}},
      {nullptr, nullptr, nullptr, "en_GB.UTF-8", {u"en-GB"}},
      {nullptr, nullptr, nullptr, "C", {u"en-US"}},
      {nullptr, "POSIX", nullptr, nullptr, {u"en-US"}},
      {nullptr, nullptr, nullptr, nullptr, {u"en-US"}},
      {"sr_RS@latin::zh_TW", nullptr, nullptr, nullptr, {u"sr-RS", u"zh-TW"}},
  };
  for (const Case& c : cases) {
    // Each row sets or clears all four, so neither the row before nor the caller's environment
    // shows through.
    SetOrUnset("LANGUAGE", c.language);
    SetOrUnset("LC_ALL", c.lc_all);
    SetOrUnset("LC_MESSAGES", c.lc_messages);
    SetOrUnset("LANG", c.lang);
    EXPECT_EQ(c.tags, win::LanguagesOfLocaleSettings())
        << (c.language ? c.language : "-") << " " << (c.lang ? c.lang : "-");
  }
}

TEST(LanguagesTest, ThreadLanguagesAreANulSeparatedList) {
  win::SetThreadUILanguagesForTesting({u"fr-FR", u"en-US"});
  // Two tags of 5 characters, a NUL after each and one more to end the list make 13. The length is
  // given because the text holds NULs.
  const std::u16string expected(u"fr-FR\0en-US\0\0", 13);
  ULONG count = 0;
  ULONG chars = 0;
  ASSERT_TRUE(GetThreadPreferredUILanguages(0x38, &count, nullptr, &chars));
  EXPECT_EQ(13u, chars);
  EXPECT_EQ(2u, count);

  WCHAR small[12];
  // Goes in as the buffer's size and comes out as the size needed, so it is set again before each
  // call with a buffer. Here 12 is one too few.
  chars = 12;
  EXPECT_FALSE(GetThreadPreferredUILanguages(0x38, &count, small, &chars));
  EXPECT_EQ(122u, GetLastError());
  EXPECT_EQ(13u, chars);

  WCHAR buffer[32];
  chars = 32;
  ASSERT_TRUE(GetThreadPreferredUILanguages(0x38, &count, buffer, &chars));
  EXPECT_EQ(expected, std::u16string(buffer, chars));

  chars = 32;
  // The flag asks for language ids in place of names, which is refused even though the buffer is
  // large enough.
  EXPECT_FALSE(
      GetThreadPreferredUILanguages(MUI_LANGUAGE_ID, &count, buffer, &chars));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
}

TEST(LanguagesTest, GlobalizationStaticsByClassName) {
  const std::u16string name =
      u"Windows.System.UserProfile.GlobalizationPreferences";
  HSTRING class_id = nullptr;
  ASSERT_EQ(S_OK, WindowsCreateString(name.data(), name.size(), &class_id));
  win::SetGlobalizationLanguagesForTesting({u"fr-FR", u"en-US"});
  std::unique_ptr<IGlobalizationPreferencesStatics> statics;
  ASSERT_EQ(S_OK, RoGetActivationFactory(class_id, &statics));
  std::unique_ptr<HStringVectorView> languages;
  ASSERT_EQ(S_OK, statics->get_Languages(&languages));
  uint32_t size = 0;
  ASSERT_EQ(S_OK, languages->get_Size(&size));
  ASSERT_EQ(2u, size);
  HSTRING second = nullptr;
  // The string belongs to the caller; the live count at the end of the test would show one left
  // undeleted.
  ASSERT_EQ(S_OK, languages->GetAt(1, &second));
  EXPECT_EQ(u"en-US",
            std::u16string(WindowsGetStringRawBuffer(second, nullptr)));
  WindowsDeleteString(second);
  // With two entries, 2 is the first index out of range.
  EXPECT_EQ(E_BOUNDS, languages->GetAt(2, &second));

  win::SetGlobalizationClassAvailableForTesting(false);
  EXPECT_EQ(REGDB_E_CLASSNOTREG, RoGetActivationFactory(class_id, &statics));
  // A failed lookup also clears the result, so the earlier object cannot be mistaken for a new
  // one.
  EXPECT_EQ(nullptr, statics);
  WindowsDeleteString(class_id);

  const std::u16string other = u"Windows.Other";
  ASSERT_EQ(S_OK, WindowsCreateString(other.data(), other.size(), &class_id));
  // Available again, so the refusal below is due to the name alone.
  win::SetGlobalizationClassAvailableForTesting(true);
  EXPECT_EQ(REGDB_E_CLASSNOTREG, RoGetActivationFactory(class_id, &statics));
  WindowsDeleteString(class_id);
  EXPECT_EQ(0, win::LiveHStringsForTesting());
}

TEST(LanguagesTest, CaretBlinkTime) {
  EXPECT_EQ(530u, GetCaretBlinkTime());
  // INFINITE is how Windows says that the caret does not blink.
  win::SetCaretBlinkTimeForTesting(INFINITE);
  EXPECT_EQ(INFINITE, GetCaretBlinkTime());
}

}  // namespace
