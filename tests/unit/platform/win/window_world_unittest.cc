/*
 * Exercises an in-memory model of windows: styles, frame sizes, stacking order, mouse hooks and
 * message delivery. The tests act through the usual window calls and then look at the model's
 * records and journals. Those are shared by the whole process, so the fixture resets them after
 * each test, and a test clears a journal once its setup is done when it wants to see only the
 * calls under test.
 */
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
  // Drops what creating the window and changing its style may have recorded, so the single entry
  // below belongs to SetWindowPos.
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
  // At 96 dpi the frame takes 200 - 184 = 16 in width and 100 - 61 = 39 in height; at 144 dpi it
  // takes 24 and 59. A WS_POPUP window has no frame.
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
    // Set before the window is made, so that it is created on a monitor of this scale.
    win::SetMonitorsForTesting({{{0, 0, 800, 600}, {0, 0, 800, 560}, c.dpi}});
    HWND hwnd = MakeWindow(c.style);
    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, c.width);
    EXPECT_EQ(client.bottom, c.height);
    RECT back = client;
    // The reverse of GetClientRect: growing the client area by the same frame must give back 200
    // by 100, here 184 + 16 and 61 + 39.
    AdjustWindowRectExForDpi(&back, c.style, FALSE, 0, c.dpi);
    EXPECT_EQ(back.right - back.left, 200);
    EXPECT_EQ(back.bottom - back.top, 100);
    DestroyWindow(hwnd);
  }
}

TEST_F(WindowWorldTest, PlacingAboveATargetPutsTheWindowDirectlyOverIt) {
  // New windows go on top. SetWindowPos places a window below the one it is given, so to put c
  // directly over a, the test passes a's upper neighbour b, which gives b, c, a.
  HWND a = MakeWindow(WS_POPUP);
  HWND b = MakeWindow(WS_POPUP);
  HWND c = MakeWindow(WS_POPUP);
  // Top first: c, b, a.
  SetWindowPos(c, GetWindow(a, GW_HWNDPREV), 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  EXPECT_EQ(win::GetZOrderForTesting(), (std::vector<HWND>{b, c, a}));
}

TEST_F(WindowWorldTest, MouseHookSeesMovesUntilUnhooked) {
  // Static because the hook is a plain function pointer, and a lambda with captures does not
  // convert to one.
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

TEST_F(WindowWorldTest,
       DefaultProcedureJournalsEveryCallAndAnswersTheSetResult) {
  constexpr UINT kGetObject = 0x003D;
  HWND hwnd = MakeWindow(WS_OVERLAPPEDWINDOW);
  win::ClearDefWindowProcJournalForTesting();
  win::SetDefWindowProcResultForTesting(kGetObject, 42);
  // A window without a procedure of its own reaches the default one.
  EXPECT_EQ(SendMessageW(hwnd, kGetObject, 1, -4), 42);
  // No window, no answer.
  EXPECT_EQ(DefWindowProcW(nullptr, kGetObject, 0, 0), 0);
  EXPECT_EQ(SendMessageW(hwnd, WM_CLOSE, 0, 0), 0);
  EXPECT_FALSE(IsWindow(hwnd));
  const auto& calls = win::DefWindowProcJournalForTesting();
  // Closing may send further messages after WM_CLOSE, so only the first three and the last are
  // fixed. The call with a null window is recorded too, as entry 1.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0].hwnd, hwnd);
  EXPECT_EQ(calls[0].message, kGetObject);
  EXPECT_EQ(calls[0].wparam, 1u);
  EXPECT_EQ(calls[0].lparam, -4);
  EXPECT_EQ(calls[1].hwnd, nullptr);
  EXPECT_EQ(calls[2].message, WM_CLOSE);
  // Destroying the window sends WM_DESTROY, which reaches it too.
  EXPECT_EQ(calls.back().message, WM_DESTROY);
  win::ResetWindowWorldForTesting();
  EXPECT_TRUE(win::DefWindowProcJournalForTesting().empty());
  // The reset also dropped the answer 42, so the message gets the default 0 again.
  EXPECT_EQ(SendMessageW(MakeWindow(0), kGetObject, 0, 0), 0);
}

}  // namespace
