/*
 * Checks which zoom level a frame is given when several could apply, and when changes are
 * announced. The first test takes one map through a chain of setters and clears, reading the level
 * for the same frame and URL after each, so every step rests on the state left by the steps before
 * it. The second registers a callback that appends to a local vector and compares that vector
 * straight after the calls, with no task loop in between.
 */
#include "platform/content/public/browser/host_zoom_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/network/url/gurl.h"

namespace content {
namespace {

TEST(HostZoomMapTest, LevelsByPrecedence) {
  HostZoomMap map;
  const HostZoomMap::FrameId frame{7, 1};
  const GURL url("https://example.test/page");
  struct Step {
    const char* what;
    void (*apply)(HostZoomMap*);
    double level;
  } steps[] = {
      {"default", [](HostZoomMap* m) { m->SetDefaultZoomLevel(0.5); }, 0.5},
      {"host",
       [](HostZoomMap* m) { m->SetZoomLevelForHost("example.test", 1); }, 1},
      {"scheme and host",
       [](HostZoomMap* m) {
         m->SetZoomLevelForHostAndScheme("https", "example.test", 2);
       },
       2},
      {"temporary",
       [](HostZoomMap* m) {
         m->SetTemporaryZoomLevel({7, 1}, 3);
       },
       3},
      {"temporary cleared",
       [](HostZoomMap* m) {
         m->ClearTemporaryZoomLevel({7, 1});
       },
       2},
      {"levels cleared", [](HostZoomMap* m) { m->ClearZoomLevels(); }, 0.5},
  };
  // The order of the steps matters: the 2 expected once the temporary level is cleared was set two
  // steps earlier, and the final 0.5 is the default from the first step, which ClearZoomLevels
  // keeps.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.apply(&map);
    EXPECT_DOUBLE_EQ(map.GetZoomLevelForFrame(frame, url), step.level);
  }
  // Another scheme of the host sees the host's level only; a file keys by
  // its whole URL.
  map.SetZoomLevelForHost("example.test", 1);
  map.SetZoomLevelForHostAndScheme("https", "example.test", 2);
  EXPECT_DOUBLE_EQ(
      map.GetZoomLevelForFrame(frame, GURL("http://example.test/")), 1);
  map.SetZoomLevelForHost("file:///a.html", 4);
  EXPECT_DOUBLE_EQ(map.GetZoomLevelForFrame(frame, GURL("file:///a.html")), 4);
  EXPECT_DOUBLE_EQ(map.GetZoomLevelForFrame(frame, GURL("file:///b.html")),
                   0.5);
}

TEST(HostZoomMapTest, ChangesAreHeardInsideTheCall) {
  HostZoomMap map;
  std::vector<std::string> heard;
  base::CallbackListSubscription subscription =
      map.AddZoomLevelChangedCallback(base::BindRepeating(
          [](std::vector<std::string>* heard,
             const HostZoomMap::ZoomLevelChange& change) {
            heard->push_back(std::to_string(change.mode) + " " + change.host +
                             " " + std::to_string(change.zoom_level));
          },
          &heard));
  map.SetZoomLevelForHost("a.test", 1);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], "0 a.test 1.000000");
  EXPECT_TRUE(map.HasZoomLevel("http", "a.test"));
  // Back at the default the host has no level of its own.
  map.SetZoomLevelForHost("a.test", 0);
  EXPECT_FALSE(map.HasZoomLevel("http", "a.test"));
  map.SetTemporaryZoomLevel({1, 2}, 2);
  EXPECT_TRUE(map.UsesTemporaryZoomLevel({1, 2}));
  EXPECT_EQ(heard.back().substr(0, 1), "2");
  map.SendErrorPageZoomLevelRefresh();
  EXPECT_EQ(map.error_page_refresh_count(), 1);
  // One entry each for setting a.test to 1, setting it back to 0, the temporary level and the
  // refresh.
  EXPECT_EQ(heard.size(), 4u);
  // Assigning an empty subscription destroys the registered one and so removes the callback; the
  // b.test change below leaves the count at 4.
  subscription = {};
  map.SetZoomLevelForHost("b.test", 1);
  EXPECT_EQ(heard.size(), 4u);
}

}  // namespace
}  // namespace content
