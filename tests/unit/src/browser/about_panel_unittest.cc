/*
 * Checks what the about panel puts into its task dialog, along with the emoji panel's key input
 * and an OS version test. The fixture wires AppLifecycle to a shower that opens an asynchronous
 * message box, queues an OK answer, and waits for that answer before reading back the recorded
 * dialog. Cases set options on the shared lifecycle object, show the panel and compare the
 * record's text, icon and flags. Dialog records, queued outcomes and path availability live
 * outside the fixture, so set-up and tear-down reset them.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/base_paths.h"
#include "platform/base/functional/bind.h"
#include "platform/base/path_service.h"
#include "platform/base/run_loop.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/values.h"
#include "platform/base/win/scoped_com_initializer.h"
#include "platform/base/win/windows_version.h"
#include "platform/win/dialog_host.h"
#include "platform/win/input.h"
#include "platform/win/task_dialog.h"
#include "src/browser/app_lifecycle.h"
#include "src/browser/executable_version_info.h"
#include "src/common/product_info.h"
#include "src/win/message_box.h"

namespace vireo {
namespace {

class AboutPanelTest : public testing::Test {
 protected:
  void SetUp() override {
    win::ResetTaskDialogsForTesting();
    win::ResetDialogHostForTesting();
    lifecycle_.SetAboutPanelShower(base::BindRepeating(&ShowBox));
  }

  // As the application module shows the panel.
  static void ShowBox(const std::string& text, const gfx::ImageSkia& icon) {
    MessageBoxRequest request;
    request.type = 1;
    request.message = text;
    request.icon = icon;
    // The callback ignores which button was pressed and just counts the answer. ShowPanel watches
    // this counter to learn that the box is finished.
    RunMessageBoxAsync(request, base::BindOnce([](int, bool) { ++answers_; }));
  }
  void TearDown() override {
    // Undoes the switch made by the test that hides the executable's path. Doing it here restores
    // the path even if that test ends early.
    base::PathService::SetKeyUnavailableForTesting(base::FILE_EXE, false);
    win::ResetTaskDialogsForTesting();
  }

  // Shows the panel, closes it and returns what its dialog was given.
  win::TaskDialogRecord ShowPanel() {
    // The box's answer comes back once its dialog thread is done with it.
    const int answered = answers_ + 1;
    // The outcome has to be queued before the panel is shown, because nobody is there to press a
    // button and the wait below ends only with an answer.
    win::QueueTaskDialogOutcomeForTesting(
        {win::TaskDialogOutcome::Kind::kButton, IDOK, {}});
    lifecycle_.ShowAboutPanel();
    // RunUntilIdle returns as soon as this thread has nothing to do, which may be before the
    // dialog thread has replied. The loop therefore yields and tries again until the count
    // arrives; with 3 answers so far it waits for the fourth.
    while (answers_ < answered) {
      base::RunLoop().RunUntilIdle();
      std::this_thread::yield();
    }
    return win::TaskDialogRecordsForTesting().back();
  }

  // Static because ShowBox and its captureless callback have no fixture to reach. It is not reset
  // between tests, so ShowPanel compares against the value it found on entry and not against a
  // fixed count.
  static inline int answers_ = 0;
  base::test::TaskEnvironment task_environment_;
  base::win::ScopedCOMInitializer com_;
  AppLifecycle lifecycle_;
};

TEST_F(AboutPanelTest, LinesComeFromTheExecutableAndTheOptions) {
  // Name and version come first, one per line, and each line ends in CRLF, the last one included.
  // Setting credits to "C" therefore adds "C\r\n" after them.
  const std::string product =
      std::string(kProductName) + "\r\n" + kProductVersion + "\r\n";
  struct Case {
    const char* name;
    base::Value::Dict options;
    std::string text;
  };
  std::vector<Case> cases;
  cases.push_back({"no options", base::Value::Dict(), product});
  cases.push_back(
      {"credits", base::Value::Dict().Set("credits", "C"), product + "C\r\n"});
  // A value of the wrong type is skipped as if the option were not set, so the number 5 leaves no
  // line and no blank gap.
  cases.push_back(
      {"copyright not text", base::Value::Dict().Set("copyright", 5), product});
  // A given name takes the place of the product name, while the version line still comes from the
  // executable.
  cases.push_back(
      {"name replaced",
       base::Value::Dict().Set("applicationName", "N").Set("copyright", "(c)"),
       "N\r\n" + std::string(kProductVersion) + "\r\n(c)\r\n"});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    lifecycle_.SetAboutPanelOptions(std::move(c.options));
    const win::TaskDialogRecord record = ShowPanel();
    EXPECT_EQ(record.content, base::UTF8ToUTF16(c.text));
    EXPECT_FALSE(record.main_instruction);
    EXPECT_EQ(record.common_buttons, 0u);
    EXPECT_TRUE(record.buttons.empty());
    EXPECT_EQ(record.default_button, 0);
    EXPECT_EQ(record.parent, nullptr);
    EXPECT_EQ(record.main_icon_resource,
              reinterpret_cast<uintptr_t>(TD_INFORMATION_ICON));
    // No title of its own: the application's name.
    EXPECT_EQ(record.title, base::UTF8ToUTF16(kProductName));
  }
}

TEST_F(AboutPanelTest, WithoutTheExecutablesPathOnlyOptionsShow) {
  base::PathService::SetKeyUnavailableForTesting(base::FILE_EXE, true);
  EXPECT_EQ(GetDefaultAppVersion().size(), 6u);
  EXPECT_EQ(AppLifecycle::GetAppVersion(), GetDefaultAppVersion());
  EXPECT_EQ(ShowPanel().content, u"");
  // The name and version lines are gone and not left blank, so the text is the credits line alone.
  lifecycle_.SetAboutPanelOptions(base::Value::Dict().Set("credits", "C"));
  EXPECT_EQ(ShowPanel().content, u"C\r\n");
}

TEST_F(AboutPanelTest, IconIsTheImageFileNamedByIconPath) {
  std::vector<base::FilePath> loaded;
  lifecycle_.SetImageLoader(base::BindRepeating(
      [](std::vector<base::FilePath>* loaded, const base::FilePath& path) {
        loaded->push_back(path);
        // An empty image plays the part of a file that could not be read. The panel must then fall
        // back to showing no custom icon.
        if (path.BaseName().value() == "missing.png") {
          return gfx::ImageSkia();
        }
        SkBitmap bitmap;
        bitmap.tryAllocN32Pixels(32, 32);
        return gfx::ImageSkia::CreateFromBitmap(bitmap, 1.0f);
      },
      &loaded));
  struct Case {
    const char* name;
    base::Value::Dict options;
    bool icon;
  };
  std::vector<Case> cases;
  cases.push_back({"no icon", base::Value::Dict(), false});
  cases.push_back(
      {"icon", base::Value::Dict().Set("iconPath", "images/icon.png"), true});
  cases.push_back({"unreadable",
                   base::Value::Dict().Set("iconPath", "missing.png"), false});
  cases.push_back({"not text", base::Value::Dict().Set("iconPath", 3), false});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    lifecycle_.SetAboutPanelOptions(std::move(c.options));
    const win::TaskDialogRecord record = ShowPanel();
    // The flag tells the task dialog to read its main icon as an HICON and not as a resource, so
    // flag and handle have to appear together or not at all.
    EXPECT_EQ((record.flags & TDF_USE_HICON_MAIN) != 0, c.icon);
    EXPECT_EQ(record.main_icon != nullptr, c.icon);
  }
  // Only text values reach the loader, as paths.
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0], base::FilePath::FromUTF8Unsafe("images/icon.png"));
}

TEST(EmojiPanelTest, SendsTheKeySequence) {
  base::test::TaskEnvironment task_environment;
  AppLifecycle lifecycle;
  win::ResetSentInputsForTesting();
  lifecycle.ShowEmojiPanel();
  // Each pair is a key code and its event flags. Both keys go down before either is released,
  // which makes them a chord, and they come up in the order they were pressed.
  const std::vector<std::pair<WORD, DWORD>> expected = {
      {0x5B, 0}, {0xBE, 0}, {0x5B, KEYEVENTF_KEYUP}, {0xBE, KEYEVENTF_KEYUP}};
  EXPECT_EQ(win::SentKeyInputsForTesting(), expected);
}

TEST(WindowsVersionTest, Build17134AndLaterIsAbove11) {
  base::win::SetVersionForTesting(base::win::Version::WIN10_RS4);
  EXPECT_FALSE(AppLifecycle::IsOsVersionAbove11());
  base::win::SetVersionForTesting(static_cast<base::win::Version>(12));
  EXPECT_TRUE(AppLifecycle::IsOsVersionAbove11());
  // No fixture undoes the version set for testing, so the last line leaves a named version in
  // force instead of the cast number.
  base::win::SetVersionForTesting(base::win::Version::WIN11_23H2);
}

}  // namespace
}  // namespace vireo
