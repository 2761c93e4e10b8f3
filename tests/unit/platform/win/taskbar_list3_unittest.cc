#include "platform/win/taskbar_list3.h"

#include <gtest/gtest.h>

namespace {

using win::TaskbarListMethod;

class TaskbarList3Test : public testing::Test {
 protected:
  // Cleans up in the destructor, which also runs after a failed ASSERT has left the test early.
  ~TaskbarList3Test() override {
    win::ResetTaskbarListForTesting();
    win::ResetIconTableForTesting();
    win::ResetWindowWorldForTesting();
  }
};

TEST_F(TaskbarList3Test, JournalKeepsCopiesOfButtonsAndIconPixels) {
  ITaskbarList3* list = nullptr;
  ASSERT_EQ(CreateTaskbarList3(&list), S_OK);
  const uint32_t pixel = 0xFF00FF00;
  HBITMAP colour = CreateBitmap(1, 1, 1, 32, &pixel);
  // One bitmap serves as both mask and colour, since only the colour pixel is checked.
  ICONINFO info{TRUE, 0, 0, colour, colour};
  HICON icon = CreateIconIndirect(&info);
  THUMBBUTTON buttons[2] = {};
  buttons[0].dwMask = THB_ICON | THB_FLAGS;
  buttons[0].hIcon = icon;
  buttons[1].dwMask = THB_FLAGS;
  buttons[1].dwFlags = THBF_HIDDEN;
  HWND hwnd = reinterpret_cast<HWND>(0x40);
  EXPECT_EQ(list->ThumbBarAddButtons(hwnd, 2, buttons), S_OK);
  // The shell's copy outlives the caller's icon.
  DestroyIcon(icon);
  DeleteObject(colour);
  list->Release();
  EXPECT_EQ(win::LiveTaskbarListCountForTesting(), 0);

  const auto& journal = win::TaskbarListJournalForTesting();
  // One entry for the creation and one for the buttons; Release adds none.
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[0].method, TaskbarListMethod::kCreate);
  const win::TaskbarListCall& add = journal[1];
  EXPECT_EQ(add.hwnd, hwnd);
  ASSERT_EQ(add.buttons.size(), 2u);
  EXPECT_EQ(add.buttons[1].dwFlags, THBF_HIDDEN);
  ASSERT_TRUE(add.button_icons[0]);
  EXPECT_EQ(add.button_icons[0]->pixels[0], pixel);
  // The second button's mask lacks THB_ICON, so no icon was copied for it.
  EXPECT_FALSE(add.button_icons[1]);
}

TEST_F(TaskbarList3Test, FailureKnobsAnswerPerMethod) {
  win::SetTaskbarListResultForTesting(TaskbarListMethod::kCreate, E_FAIL);
  ITaskbarList3* list = nullptr;
  EXPECT_EQ(CreateTaskbarList3(&list), E_FAIL);
  EXPECT_EQ(list, nullptr);
  // A set result stays in force until it is changed, so creation has to be put back to S_OK.
  win::SetTaskbarListResultForTesting(TaskbarListMethod::kCreate, S_OK);
  win::SetTaskbarListResultForTesting(TaskbarListMethod::kSetProgressState,
                                      E_INVALIDARG);
  ASSERT_EQ(CreateTaskbarList3(&list), S_OK);
  // Only this method was set to fail; the calls after it still answer S_OK.
  EXPECT_EQ(list->SetProgressState(nullptr, TBPF_PAUSED), E_INVALIDARG);
  EXPECT_EQ(list->SetProgressValue(nullptr, 25, 100), S_OK);
  EXPECT_EQ(list->SetThumbnailClip(nullptr, nullptr), S_OK);
  EXPECT_EQ(list->SetOverlayIcon(nullptr, nullptr, u"gone"), S_OK);
  list->Release();
  const auto& journal = win::TaskbarListJournalForTesting();
  // Failed calls are journalled too.
  ASSERT_EQ(journal.size(), 6u);
  // Entries 0 and 1 are the failed and the successful creation, so the four method calls start at
  // 2.
  EXPECT_EQ(journal[2].progress_state, TBPF_PAUSED);
  EXPECT_EQ(journal[3].completed, 25u);
  EXPECT_FALSE(journal[4].clip);
  EXPECT_FALSE(journal[5].overlay);
  EXPECT_EQ(journal[5].text, u"gone");
}

}  // namespace
