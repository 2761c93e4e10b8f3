// Windows that ignore the mouse but forward its moves: the low-level hook
// posts each move to every forwarding window under the pointer, and the
// window's mouse-leave notices stay hidden while it forwards.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/win/window_world.h"
#include "src/window/widget_host_window.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

constexpr UINT kLeftButtonDown = 0x0201;
constexpr UINT kMouseWheel = 0x020A;

class MouseForwardingTest : public testing::Test {
 protected:
  // The windows go first because they own handles in the simulated window world, which the reset
  // then wipes. Running this in the destructor body also keeps env_, whose isolate the options
  // came from, alive until the windows are gone.
  ~MouseForwardingTest() override {
    windows_.clear();
    win::ResetWindowWorldForTesting();
  }

  // A window whose first child window (the page's) covers `rect` of the
  // screen.
  WidgetHostWindow* MakeWithChild(const RECT& rect) {
    v8::Local<v8::Value> value = env_.RunScript("({})");
    ScriptDictionary options(env_.isolate(), value.As<v8::Object>());
    windows_.push_back(HostWindow::Create(options, nullptr));
    auto* window = static_cast<WidgetHostWindow*>(windows_.back().get());
    // CreateWindowExW takes a position and a size, so the edges are subtracted: {100, 100, 500,
    // 400} makes a child 400 wide and 300 high at (100, 100).
    HWND child = CreateWindowExW(0, u"PageChild", u"", 0, rect.left, rect.top,
                                 rect.right - rect.left, rect.bottom - rect.top,
                                 window->GetAcceleratedWidget(), nullptr,
                                 nullptr, nullptr);
    // The host window learns of its child from this notice, with WM_CREATE in wparam and the
    // child's handle in lparam. The tests rely on it when they read first_child_window().
    win::InjectMessageForTesting(window->GetAcceleratedWidget(),
                                 WM_PARENTNOTIFY, WM_CREATE,
                                 reinterpret_cast<LPARAM>(child));
    return window;
  }

  // Copies the messages posted to the window and then empties the record, so a later call returns
  // just what came after this one. The accessor hands out a const record, hence the cast for
  // clearing.
  static std::vector<win::PostedMessage> TakePosted(HWND hwnd) {
    std::vector<win::PostedMessage> posted =
        win::GetWindowRecordForTesting(hwnd)->posted;
    const_cast<win::WindowRecord*>(win::GetWindowRecordForTesting(hwnd))
        ->posted.clear();
    return posted;
  }

  // Counts how often the message got as far as the default window procedure for this window. A
  // message swallowed on the way gives 0.
  static int DefaultCalls(HWND hwnd, UINT message) {
    int count = 0;
    for (const win::DefWindowProcCall& call :
         win::DefWindowProcJournalForTesting()) {
      count += call.hwnd == hwnd && call.message == message ? 1 : 0;
    }
    return count;
  }

  test::NodeTestEnvironment env_;
  std::vector<std::unique_ptr<HostWindow>> windows_;
};

TEST_F(MouseForwardingTest, MovesReachEachWindowInItsOwnCoordinates) {
  WidgetHostWindow* first = MakeWithChild({100, 100, 500, 400});
  WidgetHostWindow* second = MakeWithChild({200, 150, 600, 450});
  first->SetMouseTransparent(true, true);
  second->SetMouseTransparent(true, true);
  HWND a = first->first_child_window();
  HWND b = second->first_child_window();
  // A move's lparam holds client y in the high 16 bits and x in the low ones. Point (250, 200) is
  // (150, 100) from the first child's corner at (100, 100) and (50, 50) from the second's at (200,
  // 150). At (500, 399) the first child has just ended, while the second sees (300, 249).
  struct Case {
    POINT point;
    std::vector<LPARAM> to_first;
    std::vector<LPARAM> to_second;
  } cases[] = {
      {{250, 200}, {(100 << 16) | 150}, {(50 << 16) | 50}},
      // Left and top edges are inside, right and bottom ones outside.
      {{100, 100}, {0}, {}},
      {{500, 399}, {}, {(249 << 16) | 300}},
      {{50, 50}, {}, {}},
      {{600, 450}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
    ASSERT_TRUE(win::DeliverMouseMoveForTesting(c.point));
    // Both children are drained for every point, so an empty expectation proves that nothing was
    // posted there and no message leaks into the next case.
    for (auto [hwnd, expected] :
         {std::pair{a, c.to_first}, std::pair{b, c.to_second}}) {
      std::vector<LPARAM> seen;
      for (const win::PostedMessage& posted : TakePosted(hwnd)) {
        EXPECT_EQ(posted.message, WM_MOUSEMOVE);
        EXPECT_EQ(posted.wparam, 0u);
        seen.push_back(posted.lparam);
      }
      EXPECT_EQ(seen, expected);
    }
  }
}

TEST_F(MouseForwardingTest, ButtonsAndTheWheelAreNotForwarded) {
  WidgetHostWindow* window = MakeWithChild({0, 0, 300, 300});
  window->SetMouseTransparent(true, true);
  for (UINT message : {kLeftButtonDown, kMouseWheel}) {
    // The point lies inside the child, where a move would be posted, so only the kind of message
    // can keep the list empty.
    ASSERT_TRUE(win::DeliverMouseInputForTesting(message, {10, 10}));
    EXPECT_TRUE(TakePosted(window->first_child_window()).empty()) << message;
  }
}

TEST_F(MouseForwardingTest, MouseLeaveIsHiddenOnlyWhileForwarding) {
  WidgetHostWindow* window = MakeWithChild({0, 0, 300, 300});
  HWND child = window->first_child_window();
  // One window goes through these steps in turn. The second step still ignores the mouse but no
  // longer forwards, and the leave notice reaches the default procedure again, so hiding depends
  // on forwarding and not on ignoring.
  struct Step {
    bool ignore;
    bool forward;
    int reached;
  } steps[] = {
      {true, true, 0},
      {true, false, 1},
      {false, false, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << step.ignore << step.forward);
    window->SetMouseTransparent(step.ignore, step.forward);
    // Cleared after the mode change, so the counts below cover just the two messages injected in
    // this step.
    win::ClearDefWindowProcJournalForTesting();
    win::InjectMessageForTesting(child, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(DefaultCalls(child, WM_MOUSELEAVE), step.reached);
    // Other messages pass through the subclass.
    win::InjectMessageForTesting(child, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(DefaultCalls(child, WM_MOUSEMOVE), 1);
  }
}

}  // namespace
}  // namespace vireo
