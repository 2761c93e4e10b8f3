/*
 * Turns lists of draggable and non-draggable rectangles into a region and asks it about single
 * points. One table test holds the cases: every row is converted once, and its probes then check
 * points in, beside and just past the rectangles. Rectangles apply in list order, so a later one
 * overrides an earlier one where they overlap.
 */
#include "src/devtools/draggable_regions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace vireo {
namespace {

// With an origin of kMax - 5 and a width of 100 the right edge would pass the int32_t range; held
// at kMax it still covers kMax - 1.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

struct Probe {
  int32_t x;
  int32_t y;
  bool inside;
};

struct RegionCase {
  const char* name;
  std::vector<DraggableRegion> regions;
  std::vector<Probe> probes;
};

TEST(DraggableRegionsTest, RegionsInListOrder) {
  const RegionCase cases[] = {
      {"empty list", {}, {{0, 0, false}}},
      {"hole in a draggable area",
       {{0, 0, 100, 100, true}, {10, 10, 10, 10, false}},
       {{5, 5, true}, {15, 15, false}, {99, 99, true}, {100, 100, false}}},
      {"not draggable first changes nothing",
       {{0, 0, 10, 10, false}, {0, 0, 10, 10, true}},
       {{5, 5, true}}},
      {"empty and negative areas are skipped",
       {{0, 0, 10, 10, true},
        {0, 0, 0, 10, false},
        {0, 0, 10, -5, false},
        {20, 20, -10, -10, true}},
       {{5, 5, true}, {15, 15, false}}},
      {"edges saturate at the limit",
       {{kMax - 5, kMax - 5, 100, 100, true}},
       {{kMax - 1, kMax - 1, true}, {kMax - 6, kMax - 1, false}}},
  };
  for (const RegionCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    std::unique_ptr<SkRegion> region =
        DraggableRegionsToSkRegion(test_case.regions);
    // An empty list still yields a region object, merely one with no area.
    ASSERT_TRUE(region);
    if (test_case.regions.empty()) {
      EXPECT_TRUE(region->isEmpty());
    }
    // Right and bottom edges are exclusive: a 100 by 100 area at the origin holds 99,99 but not
    // 100,100.
    for (const Probe& probe : test_case.probes) {
      EXPECT_EQ(region->contains(probe.x, probe.y), probe.inside)
          << probe.x << "," << probe.y;
    }
  }
}

}  // namespace
}  // namespace vireo
