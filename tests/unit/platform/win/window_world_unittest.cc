#include "platform/win/window_world.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class WindowWorldTest : public testing::Test {
 protected:
  ~WindowWorldTest() override { win::ResetWindowWorldForTesting(); }

  HWND MakeWindow(DWORD style) {
    return CreateWindowExW(0, u"Test", u"", style, 0, 0, 200, 100, nullptr,
                           nullptr, nullptr, nullptr);
  }
};

TEST_F(WindowWorldTest, FrameChangeKeepsTheNewStyleAndIsJournalled) {
  HWND hwnd = MakeWindow(WS_OVERLAPPEDWINDOW);
  SetWindowLongPtrW(hwnd, GWL_STYLE, WS_OVERLAPPEDWINDOW & ~WS_THICKFRAME);
  win::ClearWindowJournalForTesting();
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, 0x237);
  EXPECT_EQ(win::GetWindowRecordForTesting(hwnd)->style & WS_THICKFRAME, 0u);
  ASSERT_EQ(win::WindowJournalForTesting().size(), 1u);
  EXPECT_NE(win::WindowJournalForTesting()[0].find("0x237"), std::string::npos);
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  EXPECT_EQ(rect.right, 200);  // No move, no size.
}

TEST_F(WindowWorldTest, ClientRectLosesTheFrameOfTheStyleAtItsScale) {
  struct Case {
    DWORD style;
    UINT dpi;
    LONG width;
    LONG height;
  } cases[] = {
      {WS_POPUP, 96, 200, 100},
      {WS_OVERLAPPEDWINDOW, 96, 184, 61},
      {WS_OVERLAPPEDWINDOW, 144, 176, 41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    win::SetMonitorsForTesting({{{0, 0, 800, 600}, {0, 0, 800, 560}, c.dpi}});
    HWND hwnd = MakeWindow(c.style);
    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, c.width);
    EXPECT_EQ(client.bottom, c.height);
    RECT back = client;
    AdjustWindowRectExForDpi(&back, c.style, FALSE, 0, c.dpi);
    EXPECT_EQ(back.right - back.left, 200);
    EXPECT_EQ(back.bottom - back.top, 100);
    DestroyWindow(hwnd);
  }
}

TEST_F(WindowWorldTest, PlacingAboveATargetPutsTheWindowDirectlyOverIt) {
  HWND a = MakeWindow(WS_POPUP);
  HWND b = MakeWindow(WS_POPUP);
  HWND c = MakeWindow(WS_POPUP);
  // Top first: c, b, a.
  SetWindowPos(c, GetWindow(a, GW_HWNDPREV), 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  EXPECT_EQ(win::GetZOrderForTesting(), (std::vector<HWND>{b, c, a}));
}

TEST_F(WindowWorldTest, MouseHookSeesMovesUntilUnhooked) {
  static int moves = 0;
  HHOOK hook = SetWindowsHookExW(
      WH_MOUSE_LL,
      [](int, WPARAM message, LPARAM) -> LRESULT {
        moves += message == WM_MOUSEMOVE;
        return 0;
      },
      nullptr, 0);
  EXPECT_TRUE(win::DeliverMouseMoveForTesting({5, 5}));
  UnhookWindowsHookEx(hook);
  EXPECT_FALSE(win::DeliverMouseMoveForTesting({5, 5}));
  EXPECT_EQ(moves, 1);
}

}  // namespace
