/*
 * Checks how message box requests become task dialogs and how the dialogs' outcomes come back as a
 * button index and a checkbox state. Synchronous tests queue an outcome, run the box, mostly on a
 * thread of its own, and read the recorded dialog. Asynchronous tests show boxes under ids,
 * dismiss or answer them, and pump the UI thread until the callbacks have delivered the answers.
 * Holding back dialog creation lets a test dismiss a box before its window exists.
 */
#include "src/win/message_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/run_loop.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/win/scoped_com_initializer.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/win/dialog_host.h"
#include "platform/win/icon.h"
#include "platform/win/task_dialog.h"
#include "src/common/application_info.h"

namespace vireo {
namespace {

using Outcome = win::TaskDialogOutcome;

class MessageBoxTest : public testing::Test {
 protected:
  void SetUp() override {
    win::ResetTaskDialogsForTesting();
    win::ResetDialogHostForTesting();
  }
  void TearDown() override { win::ResetTaskDialogsForTesting(); }

  // Runs the box on a thread of its own with `outcome` queued.
  MessageBoxResult Run(const MessageBoxRequest& request,
                       Outcome outcome,
                       HWND parent = nullptr) {
    // Queued before the thread starts, so the outcome is waiting when the dialog opens. The join
    // keeps the captured references valid and makes the result ready to read.
    win::QueueTaskDialogOutcomeForTesting(outcome);
    MessageBoxResult result;
    std::thread([&] {
      result = RunMessageBoxOnThread(request, parent, nullptr);
    }).join();
    return result;
  }

  // Needs at least one recorded dialog: back() on an empty list is undefined, so call it after a
  // box has run.
  win::TaskDialogRecord LastRecord() {
    return win::TaskDialogRecordsForTesting().back();
  }

  base::test::TaskEnvironment task_environment_;
  base::win::ScopedCOMInitializer com_;
};

// A request, the outcome fed to its dialog, and the dialog and index expected. An id of -1 means
// that none was given; index is the position in buttons, or the cancel id when no button was
// pressed.
struct BoxCase {
  const char* name;
  std::vector<std::string> buttons;
  int32_t default_id = -1;
  int32_t cancel_id = -1;
  bool no_link = false;
  Outcome outcome;
  DWORD common_buttons;
  std::vector<int> custom_ids;
  DWORD flags;
  int default_button;
  int index;
};

TEST_F(MessageBoxTest, RequestsBecomeTaskDialogs) {
  const Outcome escape{Outcome::Kind::kEscape, 0, {}};
  const Outcome close_box{Outcome::Kind::kCloseBox, 0, {}};
  // "OK" and "Cancel" become common buttons with system ids, so id 2 maps back to index 1. Other
  // labels get ids from 100 up, so 101 means index 1. Flag 0x10 is present for such custom buttons
  // unless no_link is set. A default id of 5 with two buttons is out of range and leaves the
  // default button at 0.
  const BoxCase cases[] = {
      {"ok cancel, escape",
       {"OK", "Cancel"},
       -1,
       -1,
       false,
       escape,
       0x9,
       {},
       0x1000008,
       0,
       1},
      {"ok cancel, second",
       {"OK", "Cancel"},
       -1,
       -1,
       false,
       {Outcome::Kind::kButton, 2, {}},
       0x9,
       {},
       0x1000008,
       0,
       1},
      {"links, close box",
       {"Save", "Discard"},
       -1,
       1,
       false,
       close_box,
       0,
       {100, 101},
       0x1000018,
       0,
       1},
      {"plain buttons",
       {"Save", "Discard"},
       -1,
       1,
       true,
       {Outcome::Kind::kButton, 100, {}},
       0,
       {100, 101},
       0x1000008,
       0,
       0},
      {"default out of range",
       {"A", "B"},
       5,
       0,
       false,
       {Outcome::Kind::kButton, 101, {}},
       0,
       {100, 101},
       0x1000018,
       0,
       1},
      {"default common",
       {"OK"},
       0,
       0,
       false,
       escape,
       0x1,
       {},
       0x1000008,
       IDOK,
       0},
      {"no buttons, closed",
       {},
       -1,
       -1,
       false,
       escape,
       0,
       {},
       0x1000008,
       0,
       -1},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    MessageBoxRequest request;
    request.buttons = c.buttons;
    request.default_id = c.default_id;
    request.cancel_id = c.cancel_id;
    request.no_link = c.no_link;
    request.title = "T";
    const MessageBoxResult result = Run(request, c.outcome);
    const win::TaskDialogRecord record = LastRecord();
    // Pins the size recorded for the dialog's configuration, so a change in its layout shows up
    // here.
    EXPECT_EQ(record.size, 160u);
    EXPECT_EQ(record.common_buttons, c.common_buttons);
    std::vector<int> ids;
    for (const auto& button : record.buttons) {
      ids.push_back(button.first);
    }
    EXPECT_EQ(ids, c.custom_ids);
    EXPECT_EQ(record.flags, c.flags);
    EXPECT_EQ(record.default_button, c.default_button);
    EXPECT_EQ(result.first, c.index);
  }
}

TEST_F(MessageBoxTest, ParentTitleCheckboxAndIcon) {
  MessageBoxRequest request;
  request.message = "m";
  // A made-up handle, used for comparison.
  HWND parent = reinterpret_cast<HWND>(0x1234);
  Run(request, {Outcome::Kind::kEscape, 0, {}}, parent);
  // The parent adds 0x1000 to the 0x1000008 seen without one.
  EXPECT_EQ(LastRecord().flags, 0x1001008u);
  EXPECT_EQ(LastRecord().parent, parent);
  // An empty title shows the application's name.
  EXPECT_EQ(LastRecord().title, base::UTF8ToUTF16(GetExecutableProductName()));
  EXPECT_EQ(LastRecord().content, u"m");
  // A message without detail is shown as content. Once there is a detail, further down, the
  // message moves up to the main instruction and the detail takes its place.
  EXPECT_FALSE(LastRecord().main_instruction);

  request.checkbox_label = "again";
  request.checkbox_checked = true;
  request.detail = "d";
  MessageBoxResult result =
      Run(request, {Outcome::Kind::kEscape, 0, false}, nullptr);
  // The checked checkbox adds 0x100, and 0x1000 is gone along with the parent.
  EXPECT_EQ(LastRecord().flags, 0x1000108u);
  EXPECT_EQ(LastRecord().verification_text, u"again");
  EXPECT_EQ(LastRecord().main_instruction, u"m");
  EXPECT_EQ(LastRecord().content, u"d");
  // The box started checked, but the outcome carries false: the result is the state at closing,
  // not the one requested.
  EXPECT_FALSE(result.second);

  SkBitmap bitmap;
  ASSERT_TRUE(bitmap.tryAllocN32Pixels(16, 16));
  // Starts afresh so that the checkbox and detail set above do not reach the icon case.
  request = MessageBoxRequest();
  request.icon = gfx::ImageSkia::CreateFromBitmap(bitmap, 1.0f);
  // Taken before the box runs; the same count afterwards shows that the icon made for the dialog
  // was destroyed.
  const int icons = win::LiveIconCountForTesting();
  // Icon handles live on the UI thread: this box runs here.
  win::QueueTaskDialogOutcomeForTesting({Outcome::Kind::kEscape, 0, {}});
  RunMessageBoxOnThread(request, nullptr, nullptr);
  EXPECT_TRUE(LastRecord().flags & TDF_USE_HICON_MAIN);
  EXPECT_NE(LastRecord().main_icon, nullptr);
  EXPECT_EQ(win::LiveIconCountForTesting(), icons);
}

TEST_F(MessageBoxTest, AFailingDialogAnswersTheCancelId) {
  MessageBoxRequest request;
  request.cancel_id = 3;
  request.checkbox_label = "c";
  request.checkbox_checked = true;
  win::FailNextTaskDialogForTesting(E_FAIL);
  MessageBoxResult result;
  std::thread([&] {
    result = RunMessageBoxOnThread(request, nullptr, nullptr);
  }).join();
  // The cancel id comes back although the request has no buttons, and the checkbox is reported as
  // unchecked even though it was requested checked.
  EXPECT_EQ(result, MessageBoxResult(3, false));
}

// Runs asynchronous boxes and collects their answers on the UI thread.
class AsyncMessageBoxTest : public MessageBoxTest {
 protected:
  void Show(int32_t id, int32_t cancel_id) {
    MessageBoxRequest request;
    request.id = id;
    request.cancel_id = cancel_id;
    request.buttons = {"A", "B"};
    // The callback carries its box's cancel id, so an answer can be matched to its box. It also
    // holds a raw pointer to answers_, so a test should collect its answers before the fixture
    // goes away.
    RunMessageBoxAsync(
        request,
        base::BindOnce(
            [](std::vector<std::pair<int32_t, int>>* answers, int32_t cancel_id,
               int index, bool) { answers->emplace_back(cancel_id, index); },
            &answers_, cancel_id));
  }
  // Callbacks arrive on this thread, so its loop has to be pumped for answers to appear. Yielding
  // gives the dialog threads time to run. There is no time limit here: asking for more answers
  // than will come never returns.
  void WaitForAnswers(size_t count) {
    while (answers_.size() < count) {
      base::RunLoop().RunUntilIdle();
      std::this_thread::yield();
    }
  }

  // Pairs of the box's cancel id and the index it answered, in order of arrival. Equal halves mean
  // that the box was cancelled.
  std::vector<std::pair<int32_t, int>> answers_;
};

TEST_F(AsyncMessageBoxTest, DismissedBeforeCreationClosesRightAfter) {
  // Keeps the dialog from being made, so both dismissals reach a box that is listed but has no
  // window yet.
  win::HoldTaskDialogCreationForTesting(true);
  Show(7, 9);
  DismissMessageBox(7);
  DismissMessageBox(7);  // Twice: still one close.
  win::HoldTaskDialogCreationForTesting(false);
  WaitForAnswers(1);
  EXPECT_EQ(answers_[0], std::make_pair(9, 9));
  EXPECT_EQ(OpenMessageBoxCountForTesting(), 0u);
}

TEST_F(AsyncMessageBoxTest, DismissedOpenBoxAnswersTheCancelId) {
  Show(3, 0);
  // Waiting for creation makes the dismissal act on an existing dialog, unlike the test before.
  ASSERT_TRUE(win::WaitForCreatedTaskDialogsForTesting(1));
  DismissMessageBox(3);
  WaitForAnswers(1);
  EXPECT_EQ(answers_[0], std::make_pair(0, 0));
}

TEST_F(AsyncMessageBoxTest, UnknownIdChangesNothing) {
  Show(1, 5);
  ASSERT_TRUE(win::WaitForCreatedTaskDialogsForTesting(1));
  testing::internal::CaptureStderr();
  DismissMessageBox(2);
  const std::string logged = testing::internal::GetCapturedStderr();
  EXPECT_NE(logged.find("No message box is open under the given id."),
            std::string::npos)
      << logged;
  EXPECT_EQ(OpenMessageBoxCountForTesting(), 1u);
  // The box must still work after the stray dismissal. Button 101 is index 1, which differs from
  // the cancel id 5, so the answer cannot come from a cancellation.
  win::AnswerTaskDialogForTesting(win::OpenDialogWindowsForTesting()[0],
                                  {Outcome::Kind::kButton, 101, {}});
  WaitForAnswers(1);
  EXPECT_EQ(answers_[0], std::make_pair(5, 1));
}

// The older box of a reused id answers its cancel id and leaves the newer
// one listed and dismissable, whichever of the two finishes first.
TEST_F(AsyncMessageBoxTest, AReusedIdKeepsTheNewerBoxDismissable) {
  Show(4, 10);
  ASSERT_TRUE(win::WaitForCreatedTaskDialogsForTesting(1));
  // Reusing id 4 closes the first box, which answers 10, its own cancel id, with no call to
  // DismissMessageBox.
  Show(4, 20);
  WaitForAnswers(1);
  EXPECT_EQ(answers_[0], std::make_pair(10, 10));
  EXPECT_EQ(OpenMessageBoxCountForTesting(), 1u);
  // The count includes the first dialog, already closed, so 2 means that the newer one has been
  // made.
  ASSERT_TRUE(win::WaitForCreatedTaskDialogsForTesting(2));
  DismissMessageBox(4);
  WaitForAnswers(2);
  EXPECT_EQ(answers_[1], std::make_pair(20, 20));
  EXPECT_EQ(OpenMessageBoxCountForTesting(), 0u);
}

TEST_F(AsyncMessageBoxTest, BoxesOfAReusedIdEndInEitherOrder) {
  // Neither dialog exists when the newer one is dismissed; both then close
  // as soon as they are made, in whatever order their threads run.
  win::HoldTaskDialogCreationForTesting(true);
  Show(4, 10);
  Show(4, 20);
  DismissMessageBox(4);
  win::HoldTaskDialogCreationForTesting(false);
  WaitForAnswers(2);
  // The two threads may finish in either order, so the answers are sorted before comparison.
  std::sort(answers_.begin(), answers_.end());
  EXPECT_EQ(answers_[0], std::make_pair(10, 10));
  EXPECT_EQ(answers_[1], std::make_pair(20, 20));
  EXPECT_EQ(OpenMessageBoxCountForTesting(), 0u);
}

TEST_F(AsyncMessageBoxTest, TheOwnerIsDisabledWhileOpen) {
  MessageBoxRequest request;
  bool done = false;
  win::HoldTaskDialogCreationForTesting(false);
  std::thread thread([&] {
    RunMessageBoxOnThread(request, reinterpret_cast<HWND>(0x99), nullptr);
    done = true;
  });
  // No outcome is queued yet, so the dialog stays open and the owner's state can be read while it
  // is up.
  ASSERT_TRUE(win::WaitForOpenDialogWindowsForTesting(1));
  EXPECT_TRUE(
      win::IsOwnerDisabledByDialogForTesting(reinterpret_cast<HWND>(0x99)));
  // Queued while the dialog is open, this ends it and lets the thread finish.
  win::QueueTaskDialogOutcomeForTesting({Outcome::Kind::kEscape, 0, {}});
  // The join must come before reading done, which the other thread writes without a lock.
  thread.join();
  EXPECT_TRUE(done);
  EXPECT_FALSE(
      win::IsOwnerDisabledByDialogForTesting(reinterpret_cast<HWND>(0x99)));
}

}  // namespace
}  // namespace vireo
