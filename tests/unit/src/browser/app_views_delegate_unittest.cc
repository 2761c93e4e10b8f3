// The toolkit delegate's window icon and its answers about auto-hiding
// taskbars, measured in the background.

#include "src/browser/app_views_delegate.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/base/functional/bind.h"
#include "platform/base/test/task_environment.h"
#include "platform/win/app_bar.h"
#include "platform/win/icon.h"
#include "platform/win/window_world.h"

namespace vireo {
namespace {

// Plain int copies of the edge flags, which can be combined with | and compared with the int that
// the queries return.
constexpr int kTop = views::ViewsDelegate::EDGE_TOP;
constexpr int kLeft = views::ViewsDelegate::EDGE_LEFT;
constexpr int kBottom = views::ViewsDelegate::EDGE_BOTTOM;
constexpr int kRight = views::ViewsDelegate::EDGE_RIGHT;

class AppViewsDelegateTest : public testing::Test {
 protected:
  AppViewsDelegateTest() {
    // Two monitors side by side, meeting at x = 1920. On each, the second rectangle ends 40 pixels
    // higher than the first (1080 - 1040), and MakeBar puts its window into that strip on the
    // first monitor.
    win::SetMonitorsForTesting(
        {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
         {{1920, 0, 3840, 1080}, {1920, 0, 3840, 1040}}});
  }
  ~AppViewsDelegateTest() override {
    // The delegate goes first and the queue is drained next, so background queries still under way
    // finish before the window and bar state they read is reset.
    delegate_.reset();
    task_environment_.RunUntilIdle();
    win::ResetAppBarsForTesting();
    win::ResetWindowWorldForTesting();
  }

  static HMONITOR First() { return MonitorFromPoint({10, 10}, 2); }
  // x = 2000 lies beyond 1920, hence on the second monitor.
  static HMONITOR Second() { return MonitorFromPoint({2000, 10}, 2); }

  // A bar window placed on the first monitor, along its bottom.
  static HWND MakeBar(const std::u16string& class_name) {
    HWND bar = win::CreateReferenceWindowForTesting(class_name);
    win::MoveWindowForTesting(bar, {0, 1040, 1920, 1080});
    return bar;
  }

  int Ask(HMONITOR monitor) {
    // The return value is the answer known right now. A later change is reported through the
    // callback, which counts into callbacks_, so tests check the two separately.
    return delegate_->GetAppbarAutohideEdges(
        monitor, base::BindOnce([](int* calls) { ++*calls; }, &callbacks_));
  }

  base::test::TaskEnvironment task_environment_;
  std::unique_ptr<AppViewsDelegate> delegate_ =
      std::make_unique<AppViewsDelegate>();
  int callbacks_ = 0;
};

TEST_F(AppViewsDelegateTest, IconIsTheExecutablesSharedOne) {
  HICON icon = delegate_->GetDefaultWindowIcon();
  EXPECT_NE(icon, nullptr);
  EXPECT_EQ(delegate_->GetSmallWindowIcon(), icon);
  // All three ways of asking return the same handle, so no caller holds an icon of its own.
  EXPECT_EQ(AppViewsDelegate::GetAppIcon(), icon);
}

TEST_F(AppViewsDelegateTest, EdgesOfTheBarsOnTheMonitor) {
  HWND bar = MakeBar(u"AutoHideBar");
  struct Case {
    const char* name;
    // The handles stand in the order left, top, right, bottom. A bar in the second and third
    // places therefore gives kTop | kRight.
    win::AppBarState state;
    POINT cursor;
    int edges;
  } cases[] = {
      {"none", {}, {0, 0}, 0},
      {"left bar", {{bar, nullptr, nullptr, nullptr}}, {0, 0}, kLeft},
      {"top and right", {{nullptr, bar, bar, nullptr}}, {0, 0}, kTop | kRight},
      {"bottom", {{nullptr, nullptr, nullptr, bar}}, {0, 0}, kBottom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    win::SetAppBarStateForTesting(c.state);
    win::SetCursorPosForTesting(c.cursor);
    EXPECT_EQ(AppViewsDelegate::QueryAutohideEdges(First()), c.edges);
    // The bar's window lies on the first monitor only, and the pointer too.
    EXPECT_EQ(AppViewsDelegate::QueryAutohideEdges(Second()), 0);
  }
}

TEST_F(AppViewsDelegateTest, TaskbarFoundByItsStateAndPlace) {
  // Same place as the other bars but with the taskbar's window class. The states below name no bar
  // handles, so an edge can come only from the taskbar's state and edge fields.
  MakeBar(kTaskbarWindowClass);
  struct Case {
    const char* name;
    UINT state;
    UINT edge;
    // Decides the second monitor's answer: with the pointer at (0, 0) it reports 0, and with the
    // pointer at x = 2000 both monitors report the taskbar's edge.
    POINT cursor;
    int first;
    int second;
  } cases[] = {
      {"not auto-hiding", 0, ABE_BOTTOM, {0, 0}, 0, 0},
      {"auto-hiding at the bottom",
       ABS_AUTOHIDE,
       ABE_BOTTOM,
       {0, 0},
       kBottom,
       0},
      {"auto-hiding on the left", ABS_AUTOHIDE, ABE_LEFT, {0, 0}, kLeft, 0},
      // The bar's monitor is the first; the pointer on the second counts it
      // there too.
      {"pointer on the second", ABS_AUTOHIDE, ABE_TOP, {2000, 5}, kTop, kTop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    win::AppBarState state;
    state.taskbar_state = c.state;
    state.taskbar_edge = c.edge;
    win::SetAppBarStateForTesting(state);
    win::SetCursorPosForTesting(c.cursor);
    EXPECT_EQ(AppViewsDelegate::QueryAutohideEdges(First()), c.first);
    EXPECT_EQ(AppViewsDelegate::QueryAutohideEdges(Second()), c.second);
  }
}

TEST_F(AppViewsDelegateTest, FirstAnswerIsBottomAndTheCallbackOnlyOnChange) {
  HWND bar = MakeBar(u"AutoHideBar");
  // Measured bottom: the first answer held.
  win::SetAppBarStateForTesting({{nullptr, nullptr, nullptr, bar}});
  // Nothing has been measured yet, so this is the preset answer. The background query then finds
  // the same edge, and the callback stays unused.
  EXPECT_EQ(Ask(First()), kBottom);
  task_environment_.RunUntilIdle();
  EXPECT_EQ(callbacks_, 0);
  // Measured left: the callback, and the new answer from then on.
  win::SetAppBarStateForTesting({{bar, nullptr, nullptr, nullptr}});
  // Still the stored answer: the call returns before its own query has seen the bar on the left.
  EXPECT_EQ(Ask(First()), kBottom);
  task_environment_.RunUntilIdle();
  EXPECT_EQ(callbacks_, 1);
  // The stored answer is now left. This call measures again, finds no difference, and the count
  // stays at 1.
  EXPECT_EQ(Ask(First()), kLeft);
  task_environment_.RunUntilIdle();
  EXPECT_EQ(callbacks_, 1);
}

TEST_F(AppViewsDelegateTest, NoQueryForANullMonitorOrFromTheCallback) {
  EXPECT_EQ(Ask(nullptr), kBottom);
  task_environment_.RunUntilIdle();
  // The journal records messages sent to the bars. Its being empty shows that a null monitor got
  // the preset answer without a query.
  EXPECT_TRUE(win::AppBarJournalForTesting().empty());
  EXPECT_EQ(callbacks_, 0);

  // No bar at all: 0 differs from the first answer.
  std::vector<int> inside;
  delegate_->GetAppbarAutohideEdges(
      First(), base::BindOnce(
                   [](AppViewsDelegate* delegate, std::vector<int>* inside) {
                     // Asked from inside the callback, this returns the fresh 0 and must not start
                     // another query. The inner callback fails the test if it is ever run.
                     inside->push_back(delegate->GetAppbarAutohideEdges(
                         First(), base::BindOnce([] { FAIL(); })));
                   },
                   delegate_.get(), &inside));
  task_environment_.RunUntilIdle();
  EXPECT_EQ(inside, std::vector<int>{0});
  const size_t queried = win::AppBarJournalForTesting().size();
  task_environment_.RunUntilIdle();
  // Four edges, two messages each with no bar: one query only.
  EXPECT_EQ(queried, win::AppBarJournalForTesting().size());
  // 4 edges times 2 messages is 8; a second query started from the callback would have doubled it.
  EXPECT_EQ(queried, 8u);
}

TEST_F(AppViewsDelegateTest, RepliesAfterTheDelegateIsGoneAreDropped) {
  HWND bar = MakeBar(u"AutoHideBar");
  win::SetAppBarStateForTesting({{bar, nullptr, nullptr, nullptr}});
  Ask(First());
  // The query is still pending here. It would measure left against the preset bottom, a change
  // that a living delegate reports, so a count of 0 shows the reply was dropped.
  delegate_.reset();
  task_environment_.RunUntilIdle();
  EXPECT_EQ(callbacks_, 0);
}

}  // namespace
}  // namespace vireo
