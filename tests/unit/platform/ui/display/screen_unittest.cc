/*
 * Checks a screen made of fake monitors: which display a point or rectangle belongs to, what
 * observers hear when displays change, and how points convert between pixels and DIP. The fixture
 * installs two monitors and registers an observer that writes each notice down as text. The screen
 * outlives a single test, so the fixture unregisters the observer before it is destroyed.
 */
#include "platform/ui/display/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/display/win/screen_win.h"
#include "platform/win/window_world.h"

namespace display {
namespace {

// Journals each notice as it arrives.
class RecordingObserver : public DisplayObserver {
 public:
  void OnDisplayAdded(const Display& display) override {
    notices.push_back("added " + std::to_string(display.bounds().x()));
  }
  void OnDisplaysRemoved(const std::vector<Display>& removed) override {
    std::string notice = "removed";
    for (const Display& display : removed) {
      notice += " " + std::to_string(display.bounds().x());
    }
    notices.push_back(notice);
  }
  void OnDisplayMetricsChanged(const Display& display,
                               uint32_t changed) override {
    notices.push_back("changed " + std::to_string(display.bounds().width()) +
                      " " + std::to_string(changed));
  }
  std::vector<std::string> notices;
};

class ScreenTest : public testing::Test {
 protected:
  ScreenTest() {
    // Two side by side in pixels: 1000 x 800 at scale 1, then 2000 x 1600
    // at 2, which in DIP is 1000 x 800 from x 500 (origins scale too).
    ::win::SetMonitorsForTesting(
        {{{0, 0, 1000, 800}, {0, 0, 1000, 760}, 96},
         {{1000, 0, 3000, 1600}, {1000, 0, 3000, 1600}, 192}});
    // Registered after the monitors are in place, so the recorded notices start with the test's
    // own changes.
    Screen::GetScreen()->AddObserver(&observer_);
  }
  ~ScreenTest() override { Screen::GetScreen()->RemoveObserver(&observer_); }

  RecordingObserver observer_;
};

TEST_F(ScreenTest, NearestPointAndBestMatchFollowTheDipLayout) {
  Screen* screen = Screen::GetScreen();
  // In DIP the displays span x 0 to 1000 and 500 to 1500, so they overlap. (999, 799) lies in both
  // and goes to the first; (1000, 0) is just past the first one's right edge and goes to the
  // second.
  struct Case {
    gfx::Point point;
    int64_t id;
  } nearest[] = {
      {{10, 10}, 1},     {{1200, 10}, 2}, {{-500, 300}, 1},
      {{5000, 5000}, 2}, {{999, 799}, 1}, {{1000, 0}, 2},
  };
  for (const Case& c : nearest) {
    EXPECT_EQ(c.id, screen->GetDisplayNearestPoint(c.point).id())
        << c.point.x() << "," << c.point.y();
  }
  // The first rectangle covers 100 x 100 of display 1 but 300 x 100 of display 2.
  struct RectCase {
    gfx::Rect rect;
    int64_t id;
  } matching[] = {
      {{900, 0, 300, 100}, 2},    // More of it on the second.
      {{-50, 0, 100, 100}, 1},    // More on the first.
      {{-100, -100, 10, 10}, 1},  // On none: nearest its centre.
      {{4000, 100, 10, 10}, 2},
  };
  for (const RectCase& c : matching) {
    EXPECT_EQ(c.id, screen->GetDisplayMatching(c.rect).id());
  }
  EXPECT_EQ(1, screen->GetPrimaryDisplay().id());
}

TEST_F(ScreenTest, ControlsNotifyInsideTheCall) {
  ScreenTestApi::AddDisplay({{3000, 0, 500, 500}, {3000, 0, 500, 500}, 96});
  EXPECT_EQ(std::vector<std::string>{"added 3000"}, observer_.notices);
  EXPECT_EQ(3u, Screen::GetScreen()->GetAllDisplays().size());
  // Removing all three displays is refused, and no notice is sent.
  EXPECT_FALSE(ScreenTestApi::RemoveLastDisplays(3));
  // Both removals arrive in one notice, listing the DIP origins 500 and 3000.
  EXPECT_TRUE(ScreenTestApi::RemoveLastDisplays(2));
  EXPECT_TRUE(ScreenTestApi::ChangeDisplay(
      0, {{0, 0, 640, 480}, {0, 0, 640, 480}, 96}, 1 | 8));
  // One display is left, so index 1 no longer exists; the call fails silently.
  EXPECT_FALSE(ScreenTestApi::ChangeDisplay(1, {}, 1));
  EXPECT_EQ((std::vector<std::string>{"added 3000", "removed 500 3000",
                                      "changed 640 9"}),
            observer_.notices);
}

TEST_F(ScreenTest, PointConversionsKeepFractionsOneWayOnly) {
  win::ScreenWin* screen_win = win::GetScreenWin();
  // Pixel x 1001 is 1 past the second monitor's origin, so 500 + 1 / 2 = 500.5; y is 3 / 2.
  const gfx::PointF dip = screen_win->ScreenToDIPPoint(gfx::PointF(1001, 3));
  EXPECT_FLOAT_EQ(500.5f, dip.x());
  EXPECT_FLOAT_EQ(1.5f, dip.y());
  // The reverse: 1000 + (1200 - 500) * 2 = 2400, and 10 * 2 = 20.
  EXPECT_EQ(gfx::Point(2400, 20),
            screen_win->DIPToScreenPoint(gfx::Point(1200, 10)));
  EXPECT_EQ(gfx::Point(10, 10),
            screen_win->DIPToScreenPoint(gfx::Point(10, 10)));
}

}  // namespace
}  // namespace display
