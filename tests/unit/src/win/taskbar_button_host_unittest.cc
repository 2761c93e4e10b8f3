/*
 * Drives TaskbarButtonHost against a recorded taskbar list and checks the calls it sends for
 * thumbnail buttons, progress, overlay icons, clips and tooltips. The fixture owns the host, and
 * the process-wide test state behind it (taskbar journal, icon table, windows) is reset after each
 * test. Most tests make their requests and then read ShellCalls(), which drops the creation calls,
 * so the count depends only on what was requested. Tests that loop over cases clear the journal at
 * each turn but keep the host, so remembered buttons carry over.
 */
#include "src/win/taskbar_button_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/base/functional/bind.h"
#include "platform/skia/sk_canvas.h"
#include "platform/win/taskbar_list3.h"

namespace vireo {
namespace {

using win::TaskbarListMethod;

class TaskbarButtonHostTest : public testing::Test {
 protected:
  ~TaskbarButtonHostTest() override {
    // The host goes first, so that whatever it still holds is released before the fake tables
    // behind it are reset.
    host_.reset();
    win::ResetTaskbarListForTesting();
    win::ResetIconTableForTesting();
    win::ResetWindowWorldForTesting();
  }

  // The calls after the taskbar list was made and initialised.
  std::vector<win::TaskbarListCall> ShellCalls() {
    std::vector<win::TaskbarListCall> calls;
    for (const win::TaskbarListCall& call :
         win::TaskbarListJournalForTesting()) {
      if (call.method != TaskbarListMethod::kCreate &&
          call.method != TaskbarListMethod::kHrInit) {
        calls.push_back(call);
      }
    }
    return calls;
  }

  static gfx::Image SolidImage(int width, int height) {
    SkBitmap bitmap;
    EXPECT_TRUE(bitmap.tryAllocN32Pixels(width, height));
    SkCanvas(bitmap).clear(0xFFFF0000);
    return gfx::Image::CreateFrom1xBitmap(bitmap);
  }

  // A made-up handle is enough for the tests that need no real window; only the clip test creates
  // one.
  HWND window_ = reinterpret_cast<HWND>(0x1230);
  std::unique_ptr<TaskbarButtonHost> host_ =
      std::make_unique<TaskbarButtonHost>();
};

// The shell takes the buttons of a window once and afterwards only updates them, so all seven
// slots are sent up front and the unused ones are hidden. The second call therefore updates, while
// a restore adds afresh, as a newly made taskbar button has none.
TEST_F(TaskbarButtonHostTest,
       EmptyListHidesSevenSlotsThenUpdatesThenAddsAfterRestore) {
  EXPECT_TRUE(host_->SetThumbarButtons(window_, {}));
  EXPECT_TRUE(host_->SetThumbarButtons(window_, {}));
  host_->RestoreThumbarButtons(window_);
  const auto calls = ShellCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].method, TaskbarListMethod::kThumbBarAddButtons);
  EXPECT_EQ(calls[1].method, TaskbarListMethod::kThumbBarUpdateButtons);
  EXPECT_EQ(calls[2].method, TaskbarListMethod::kThumbBarAddButtons);
  ASSERT_EQ(calls[0].buttons.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(calls[0].buttons[i].iId, 40001 + i);
    EXPECT_EQ(calls[0].buttons[i].dwMask, THB_FLAGS);
    EXPECT_EQ(calls[0].buttons[i].dwFlags, THBF_HIDDEN);
  }
}

TEST_F(TaskbarButtonHostTest, RestoreWithoutButtonsSendsNothing) {
  host_->RestoreThumbarButtons(window_);
  // Read raw rather than through ShellCalls(), so not even the taskbar list may have been created.
  EXPECT_TRUE(win::TaskbarListJournalForTesting().empty());
}

TEST_F(TaskbarButtonHostTest, RecordsCarryFlagsMasksAndTooltips) {
  struct Case {
    const char* name;
    std::vector<std::string> flags;
    bool icon;
    std::string tooltip;
    // Sum of THB_ICON (2), THB_TOOLTIP (4) and THB_FLAGS (8). The flags bit is in each row, so
    // icon and tooltip together give 14.
    DWORD mask;
    // THBF bits joined: disabled 1 and nobackground 4 give 5; dismissonclick 2, hidden 8 and
    // noninteractive 0x10 give 0x1A.
    DWORD flag_bits;
    // Length in UTF-16 units. szTip holds 260 with its terminator, so 300 letters are cut to 259.
    // With 258 letters and an emoji of two units the total is 260; cutting at 259 would keep half
    // the pair, so 258 remain.
    size_t tip_units;
  } cases[] = {
      {"two flags", {"disabled", "nobackground"}, false, "", 8, 5, 0},
      {"every flag",
       {"dismissonclick", "noninteractive", "hidden"},
       false,
       "",
       8,
       0x1A,
       0},
      {"icon", {}, true, "", 10, 0, 0},
      {"tooltip", {}, false, "tip", 12, 0, 3},
      {"both", {}, true, "tip", 14, 0, 3},
      {"long tooltip", {}, false, std::string(300, 'x'), 12, 0, 259},
      // The cut would split the pair at units 258 and 259.
      {"pair at the cut",
       {},
       false,
       std::string(258, 'x') + "\xF0\x9F\x98\x80",
       12,
       0,
       258},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    win::ClearTaskbarListJournalForTesting();
    ThumbnailToolbarButton button;
    button.flags = c.flags;
    if (c.icon) {
      button.icon = SolidImage(2, 2);
    }
    button.tooltip = c.tooltip;
    ASSERT_TRUE(host_->SetThumbarButtons(window_, {button}));
    const auto calls = ShellCalls();
    ASSERT_EQ(calls.size(), 1u);
    const THUMBBUTTON& record = calls[0].buttons[0];
    EXPECT_EQ(record.dwMask, c.mask);
    EXPECT_EQ(record.dwFlags, c.flag_bits);
    EXPECT_EQ(std::u16string(record.szTip).size(), c.tip_units);
    EXPECT_EQ(calls[0].button_icons[0].has_value(), c.icon);
    // Slots past the given list are still sent, hidden.
    EXPECT_EQ(calls[0].buttons[1].dwFlags, THBF_HIDDEN);
  }
  // The icons made for the sends are gone.
  EXPECT_EQ(win::LiveIconCountForTesting(), 0);
}

TEST_F(TaskbarButtonHostTest, RefusedListsChangeNothing) {
  int clicks = 0;
  ThumbnailToolbarButton counted;
  counted.click = base::BindRepeating([](int* n) { ++*n; }, &clicks);
  ASSERT_TRUE(host_->SetThumbarButtons(window_, {counted}));
  win::ClearTaskbarListJournalForTesting();

  // One known flag beside an unknown one still refuses the whole list, as do eight buttons for
  // seven slots.
  ThumbnailToolbarButton unknown;
  unknown.flags = {"disabled", "sparkly"};
  EXPECT_FALSE(host_->SetThumbarButtons(window_, {unknown}));
  EXPECT_FALSE(host_->SetThumbarButtons(
      window_, std::vector<ThumbnailToolbarButton>(8)));
  EXPECT_TRUE(ShellCalls().empty());
  // The button still shown runs its own callback.
  EXPECT_TRUE(host_->HandleThumbarButtonEvent(40001));
  EXPECT_EQ(clicks, 1);
  // The remembered list is still the first one.
  host_->RestoreThumbarButtons(window_);
  ASSERT_EQ(ShellCalls().size(), 1u);
  // Enabled is what the first list's flagless button gives; a remembered refused list could show
  // up as disabled.
  EXPECT_EQ(ShellCalls()[0].buttons[0].dwFlags, THBF_ENABLED);
}

TEST_F(TaskbarButtonHostTest, ClicksRunByIdAndANullCallbackStillHandles) {
  ASSERT_TRUE(host_->SetThumbarButtons(
      window_, {ThumbnailToolbarButton(), ThumbnailToolbarButton()}));
  // Ids count from 40001, so 40002 is the second button, handled although its callback is null.
  // 40003 has a slot but no button in the list, and 40009 lies past the seven slots.
  EXPECT_TRUE(host_->HandleThumbarButtonEvent(40002));
  EXPECT_FALSE(host_->HandleThumbarButtonEvent(40003));
  EXPECT_FALSE(host_->HandleThumbarButtonEvent(40009));
}

TEST_F(TaskbarButtonHostTest, ProgressPicksStateAndValue) {
  // Negative and NaN progress remove the bar. Above 1 gives the indeterminate state even with mode
  // kNone, and an unknown mode such as 9 falls back to normal. Otherwise the value is a percentage
  // of 100: 0.25 sends 25.
  struct Case {
    double progress;
    TaskbarProgressMode mode;
    int state;
    int64_t value;  // -1: no value sent.
  } cases[] = {
      {0.5, TaskbarProgressMode::kNormal, TBPF_NORMAL, 50},
      {1.5, TaskbarProgressMode::kNone, TBPF_INDETERMINATE, -1},
      {0.2, TaskbarProgressMode::kIndeterminate, TBPF_INDETERMINATE, -1},
      {-1, TaskbarProgressMode::kNormal, TBPF_NOPROGRESS, -1},
      {0.25, TaskbarProgressMode::kPaused, TBPF_PAUSED, 25},
      {0.3, TaskbarProgressMode::kError, TBPF_ERROR, 30},
      {0.7, static_cast<TaskbarProgressMode>(9), TBPF_NORMAL, 70},
      {std::nan(""), TaskbarProgressMode::kNormal, TBPF_NOPROGRESS, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progress);
    win::ClearTaskbarListJournalForTesting();
    EXPECT_TRUE(host_->SetProgressBar(window_, c.progress, c.mode));
    const auto calls = ShellCalls();
    ASSERT_EQ(calls.size(), c.value < 0 ? 1u : 2u);
    EXPECT_EQ(calls[0].progress_state, c.state);
    if (c.value >= 0) {
      EXPECT_EQ(calls[1].completed, static_cast<uint64_t>(c.value));
      EXPECT_EQ(calls[1].total, 100u);
    }
  }
}

TEST_F(TaskbarButtonHostTest, FailuresAnswerFalseAndCreationIsRetried) {
  // With HrInit failing, the half-made list must be released and not kept, so the next request can
  // create a new one.
  win::SetTaskbarListResultForTesting(TaskbarListMethod::kHrInit, E_FAIL);
  EXPECT_FALSE(
      host_->SetProgressBar(window_, 0.5, TaskbarProgressMode::kNormal));
  EXPECT_EQ(win::LiveTaskbarListCountForTesting(), 0);
  win::SetTaskbarListResultForTesting(TaskbarListMethod::kHrInit, S_OK);
  win::SetTaskbarListResultForTesting(TaskbarListMethod::kSetProgressState,
                                      E_FAIL);
  EXPECT_FALSE(
      host_->SetProgressBar(window_, 0.5, TaskbarProgressMode::kNormal));
  // A refused state sends no value.
  EXPECT_EQ(ShellCalls().size(), 1u);
  win::SetTaskbarListResultForTesting(TaskbarListMethod::kThumbBarAddButtons,
                                      E_FAIL);
  EXPECT_FALSE(host_->SetThumbarButtons(window_, {}));
  // Refused or not, the next send updates.
  EXPECT_TRUE(host_->SetThumbarButtons(window_, {}));
  EXPECT_EQ(ShellCalls().back().method,
            TaskbarListMethod::kThumbBarUpdateButtons);
}

// A 32 x 16 image shrinks by half to 16 x 8, and (16 - 8) / 2 = 4 puts it at y 4.
TEST_F(TaskbarButtonHostTest, OverlayIsScaledCentredAndRound) {
  ASSERT_TRUE(
      host_->SetOverlayIcon(window_, SolidImage(32, 16).AsBitmap(), "busy"));
  const auto calls = ShellCalls();
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_TRUE(calls[0].overlay);
  EXPECT_EQ(calls[0].text, u"busy");
  const win::IconPixels& overlay = *calls[0].overlay;
  ASSERT_EQ(overlay.width, 16);
  ASSERT_EQ(overlay.height, 16);
  // Pixels are stored row by row with alpha in the top byte.
  const auto alpha = [&](int x, int y) {
    return overlay.pixels[static_cast<size_t>(y) * 16 + x] >> 24;
  };
  // 16 x 8 at y 4: rows 0-3 and 12-15 stay clear, rows 4-11 carry ink.
  for (int x = 0; x < 16; ++x) {
    EXPECT_EQ(alpha(x, 3), 0u) << x;
    EXPECT_EQ(alpha(x, 12), 0u) << x;
  }
  EXPECT_EQ(alpha(8, 4), 255u);
  EXPECT_EQ(alpha(8, 11), 255u);
  // The circle's anti-aliased clip leaves the band's corners mostly clear.
  EXPECT_LT(alpha(0, 4), 128u);
  EXPECT_LT(alpha(15, 11), 128u);
  EXPECT_EQ(win::LiveIconCountForTesting(), 0);
}

TEST_F(TaskbarButtonHostTest, EmptyOverlayClearsIt) {
  ASSERT_TRUE(host_->SetOverlayIcon(window_, SkBitmap(), "none"));
  const auto calls = ShellCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].overlay);
  EXPECT_EQ(calls[0].text, u"none");
}

TEST_F(TaskbarButtonHostTest, ClipScalesAndAZeroWidthClears) {
  // 192 DPI is a scale of 2, so the clip's left edge 10 becomes 20 and its bottom (20 + 40)
  // becomes 120.
  win::SetMonitorsForTesting({{{0, 0, 3840, 2160}, {0, 0, 3840, 2120}, 192}});
  HWND window = CreateWindowExW(0, u"Test", u"", WS_POPUP, 0, 0, 400, 300,
                                nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(host_->SetThumbnailClip(window, gfx::Rect(10, 20, 30, 40)));
  EXPECT_TRUE(host_->SetThumbnailClip(window, gfx::Rect(10, 20, 0, 40)));
  EXPECT_TRUE(host_->SetThumbnailToolTip(window, "pré"));
  const auto calls = ShellCalls();
  ASSERT_EQ(calls.size(), 3u);
  ASSERT_TRUE(calls[0].clip);
  EXPECT_EQ(calls[0].clip->left, 20);
  EXPECT_EQ(calls[0].clip->bottom, 120);
  EXPECT_FALSE(calls[1].clip);
  EXPECT_EQ(calls[2].text, u"pré");
}

}  // namespace
}  // namespace vireo
