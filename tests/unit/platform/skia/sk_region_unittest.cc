/*
 * Checks region arithmetic by asking about points: rectangles are united or subtracted through op,
 * then contains is queried at and around their edges. Coordinates are left, top, right, bottom,
 * and the right and bottom edges lie outside. One further test checks that a path records a
 * rounded rectangle with its radius.
 */
#include "platform/skia/sk_region.h"

#include <gtest/gtest.h>

#include "platform/skia/sk_path.h"

namespace {

TEST(SkRegionTest, ContainsThePointsOfItsRectangles) {
  SkRegion region;
  EXPECT_TRUE(region.isEmpty());
  // A rectangle of zero width adds no area; op returns whether the region has any left afterwards,
  // so this gives false.
  EXPECT_FALSE(region.op({0, 0, 0, 10}, SkRegion::kUnion_Op));
  region.op({0, 0, 10, 10}, SkRegion::kUnion_Op);
  region.op({20, 0, 30, 5}, SkRegion::kUnion_Op);
  struct Case {
    int x;
    int y;
    bool inside;
  } cases[] = {{0, 0, true},  {9, 9, true},   {10, 0, false},
               {25, 4, true}, {25, 5, false}, {15, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(region.contains(c.x, c.y), c.inside);
  }
}

TEST(SkPathTest, RecordsItsRoundedRectangles) {
  SkPath path;
  EXPECT_TRUE(path.isEmpty());
  path.addRoundRect(0, 0, 100, 33, 16, 16);
  ASSERT_EQ(path.round_rects().size(), 1u);
  EXPECT_EQ(path.round_rects()[0].radius_x, 16);
}

TEST(SkRegionTest, DifferenceCutsHolesAndUnionRefills) {
  SkRegion region;
  region.op({0, 0, 100, 100}, SkRegion::kUnion_Op);
  region.op({10, 10, 20, 20}, SkRegion::kDifference_Op);
  EXPECT_TRUE(region.contains(5, 5));
  EXPECT_TRUE(region.contains(25, 15));
  EXPECT_TRUE(region.contains(15, 25));
  EXPECT_FALSE(region.contains(15, 15));
  EXPECT_FALSE(region.contains(10, 10));
  // The hole is half-open like any rectangle: (10, 10) is cut out, (20, 20) is not.
  EXPECT_TRUE(region.contains(20, 20));
  region.op({12, 12, 14, 14}, SkRegion::kUnion_Op);
  EXPECT_TRUE(region.contains(13, 13));
  EXPECT_FALSE(region.contains(15, 15));
}

TEST(SkRegionTest, DifferenceOfEverythingEmpties) {
  SkRegion region;
  region.op({0, 0, 10, 10}, SkRegion::kUnion_Op);
  region.op({5, 0, 20, 10}, SkRegion::kUnion_Op);
  // The cut covers both overlapping rectangles with a margin.
  EXPECT_FALSE(region.op({-1, -1, 30, 30}, SkRegion::kDifference_Op));
  EXPECT_TRUE(region.isEmpty());
}

}  // namespace
