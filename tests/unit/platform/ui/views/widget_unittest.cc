/*
 * Checks how a widget closes and how its bounds relate to window pixels, in a window world that
 * the fixture resets after each test. A delegate supplies a client view that counts close requests
 * and refuses them, and an observer logs the closing notices.
 */
#include "platform/ui/views/widget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/win/window_world.h"

namespace views {
namespace {

class RecordingWidgetObserver : public WidgetObserver {
 public:
  void OnWidgetClosing(Widget*) override { log.push_back("closing"); }
  void OnWidgetDestroyed(Widget*) override { log.push_back("destroyed"); }
  std::vector<std::string> log;
};

class RefusingClientView : public ClientView {
 public:
  RefusingClientView(Widget* widget, View* contents)
      : ClientView(widget, contents) {}
  CloseRequestResult OnWindowCloseRequested() override {
    ++requests;
    return CloseRequestResult::kCannotClose;
  }
  int requests = 0;
};

class RefusingDelegate : public WidgetDelegate {
 public:
  // The widget takes the view over; the plain pointer kept here is good only while the widget
  // holds it.
  std::unique_ptr<ClientView> CreateClientView(Widget* widget) override {
    auto view = std::make_unique<RefusingClientView>(widget, nullptr);
    client = view.get();
    return view;
  }
  // Null until the widget asks for its client view, so it is read only after Init.
  RefusingClientView* client = nullptr;
};

class WidgetTest : public testing::Test {
 protected:
  // Widgets are locals of the test bodies, so they are gone before the world is reset.
  ~WidgetTest() override { win::ResetWindowWorldForTesting(); }
};

TEST_F(WidgetTest, ClientViewThatCannotCloseKeepsTheWidgetOpen) {
  RefusingDelegate delegate;
  Widget widget;
  Widget::InitParams params;
  params.delegate = &delegate;
  params.bounds = gfx::Rect(0, 0, 100, 100);
  widget.Init(params);
  widget.Close();
  EXPECT_EQ(delegate.client->requests, 1);
  EXPECT_FALSE(widget.IsClosed());
  EXPECT_TRUE(IsWindow(widget.GetHWND()));
}

TEST_F(WidgetTest, CloseNowGivesClosingThenDestroyedOnceEach) {
  Widget widget;
  Widget::InitParams params;
  params.bounds = gfx::Rect(0, 0, 100, 100);
  widget.Init(params);
  // Kept from before the close, so that the old handle can be tested afterwards.
  HWND hwnd = widget.GetHWND();
  RecordingWidgetObserver observer;
  widget.AddObserver(&observer);
  // Repeated closing of either kind must add no notices to the first pair.
  widget.CloseNow();
  widget.CloseNow();
  widget.Close();
  widget.RemoveObserver(&observer);
  EXPECT_EQ(observer.log, (std::vector<std::string>{"closing", "destroyed"}));
  EXPECT_FALSE(IsWindow(hwnd));
}

// A greyed menu item stops the command before the client view is asked. Once enabled, the same
// message reaches it, and its refusal keeps the window.
TEST_F(WidgetTest, SystemCloseGoesThroughTheClientViewUnlessGreyed) {
  RefusingDelegate delegate;
  Widget widget;
  Widget::InitParams params;
  params.delegate = &delegate;
  widget.Init(params);
  HWND hwnd = widget.GetHWND();
  EnableMenuItem(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_GRAYED);
  win::InjectMessageForTesting(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(delegate.client->requests, 0);
  EnableMenuItem(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_ENABLED);
  win::InjectMessageForTesting(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(delegate.client->requests, 1);
  EXPECT_TRUE(IsWindow(hwnd));
}

// At 144 dpi the scale is 144 / 96 = 1.5, so a width of 200 becomes 300 pixels. Maximized, the
// widget fills the work area: 3000 x 1440 pixels are 2000 x 960, where the full monitor would give
// a height of 1000. The monitor is set first, so the window is created at that scale.
TEST_F(WidgetTest, BoundsAreDipAtTheMonitorsScale) {
  win::SetMonitorsForTesting({{{0, 0, 3000, 1500}, {0, 0, 3000, 1440}, 144}});
  Widget widget;
  Widget::InitParams params;
  params.bounds = gfx::Rect(10, 20, 200, 100);
  widget.Init(params);
  RECT rect{};
  GetWindowRect(widget.GetHWND(), &rect);
  EXPECT_EQ(rect.right - rect.left, 300);
  EXPECT_EQ(widget.GetWindowBoundsInScreen(), gfx::Rect(10, 20, 200, 100));
  widget.Maximize();
  EXPECT_EQ(widget.GetWindowBoundsInScreen(), gfx::Rect(0, 0, 2000, 960));
}

}  // namespace
}  // namespace views
