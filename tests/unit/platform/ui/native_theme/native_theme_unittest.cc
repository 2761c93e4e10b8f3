/*
 * Checks when the theme answers dark, with and without a command-line switch, and how observers
 * are notified. One table holds the expected answers for both settings of the switch, and
 * ExpectAnswers picks the column to compare. The theme is a shared instance that keeps its
 * settings, so all three inputs are set again for each row.
 */
#include "platform/ui/native_theme/native_theme.h"

#include <gtest/gtest.h>

#include "platform/base/command_line.h"

namespace ui {
namespace {

// The dark answer per theme source, system answer and forced colours; the
// forced-colours switch is read once per process, so each test makes its
// choice before the first answer.
struct Case {
  NativeTheme::ThemeSource source;
  bool system_dark;
  bool forced;
  // The two columns differ only in rows with forced colours: there the answer is light without the
  // switch, while with it the theme source or the system decides as usual.
  bool dark_without_switch;
  bool dark_with_switch;
} const kCases[] = {
    {NativeTheme::kSystem, false, false, false, false},
    {NativeTheme::kSystem, true, false, true, true},
    {NativeTheme::kForcedDark, false, false, true, true},
    {NativeTheme::kForcedLight, true, false, false, false},
    {NativeTheme::kForcedDark, false, true, false, true},
    {NativeTheme::kSystem, true, true, false, true},
};

void ExpectAnswers(bool with_switch) {
  NativeTheme* theme = NativeTheme::GetInstanceForNativeUi();
  for (const Case& c : kCases) {
    theme->set_theme_source(c.source);
    theme->set_use_dark_colors(c.system_dark);
    // Values of the last row stay in the shared theme when the loop ends, so code run later must
    // set its own.
    theme->set_forced_colors(c.forced);
    EXPECT_EQ(with_switch ? c.dark_with_switch : c.dark_without_switch,
              theme->ShouldUseDarkColors())
        << c.source << " " << c.system_dark << " " << c.forced;
  }
}

TEST(NativeThemeTest, ForcedColoursAnswerLightWithoutTheSwitch) {
  const char* argv[] = {"test"};
  // Only the program name is passed, so the switch is absent.
  base::CommandLine::Init(1, argv);
  ExpectAnswers(false);
}

TEST(NativeThemeTest, ThemeSourceAppliesInForcedColoursWithTheSwitch) {
  const char* argv[] = {"test", "--theme-source-in-forced-colors"};
  base::CommandLine::Init(2, argv);
  ExpectAnswers(true);
}

TEST(NativeThemeTest, ObserversHearInsideTheNotice) {
  struct Counter : NativeThemeObserver {
    void OnNativeThemeUpdated(NativeTheme* theme) override {
      last = theme;
      ++count;
    }
    NativeTheme* last = nullptr;
    int count = 0;
  } counter;
  NativeTheme* web = NativeTheme::GetInstanceForWeb();
  // Web and native UI have separate instances; an observer added to one is not thereby added to
  // the other.
  ASSERT_NE(web, NativeTheme::GetInstanceForNativeUi());
  web->AddObserver(&counter);
  web->NotifyOnNativeThemeUpdated();
  // Read straight after the call with no task run in between, so the notice must be delivered
  // synchronously.
  EXPECT_EQ(1, counter.count);
  EXPECT_EQ(web, counter.last);
  // The counter is a local, so it has to be removed before it goes out of scope. The second notice
  // leaves the count at 1, which shows that the removal worked.
  web->RemoveObserver(&counter);
  web->NotifyOnNativeThemeUpdated();
  EXPECT_EQ(1, counter.count);
}

}  // namespace
}  // namespace ui
