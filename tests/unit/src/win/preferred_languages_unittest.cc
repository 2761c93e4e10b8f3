/*
 * Checks that the preferred system languages come from the user's globalization preferences in
 * their given order, and that the thread's UI languages serve only when the WinRT class is
 * unavailable. An empty preference list counts as an answer and causes no fallback.
 */
#include "src/win/preferred_languages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/languages.h"
#include "platform/win/winrt.h"

namespace vireo {
namespace {

using Texts = std::vector<std::string>;

TEST(PreferredLanguagesTest, PreferencesFirstElseTheThreadsList) {
  struct Case {
    const char* name;
    bool class_available;
    std::vector<std::u16string> preferences;
    Texts expected;
  } const cases[] = {
      {"order-kept", true, {u"fr-FR", u"en-US"}, {"fr-FR", "en-US"}},
      {"empty-is-an-answer", true, {}, {}},
      {"class-unavailable", false, {u"fr-FR"}, {"de-DE", "ja"}},
  };
  win::SetThreadUILanguagesForTesting({u"de-DE", u"ja"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    win::SetGlobalizationLanguagesForTesting(c.preferences);
    win::SetGlobalizationClassAvailableForTesting(c.class_available);
    EXPECT_EQ(c.expected, GetPreferredSystemLanguages());
    // Every string handle taken during the call must have been released.
    EXPECT_EQ(0, win::LiveHStringsForTesting());
  }
}

}  // namespace
}  // namespace vireo
