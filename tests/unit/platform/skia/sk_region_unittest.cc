#include "platform/skia/sk_region.h"

#include <gtest/gtest.h>

namespace {

TEST(SkRegionTest, DifferenceCutsHolesAndUnionRefills) {
  SkRegion region;
  region.op({0, 0, 100, 100}, SkRegion::kUnion_Op);
  region.op({10, 10, 20, 20}, SkRegion::kDifference_Op);
  EXPECT_TRUE(region.contains(5, 5));
  EXPECT_TRUE(region.contains(25, 15));
  EXPECT_TRUE(region.contains(15, 25));
  EXPECT_FALSE(region.contains(15, 15));
  EXPECT_FALSE(region.contains(10, 10));
  EXPECT_TRUE(region.contains(20, 20));
  region.op({12, 12, 14, 14}, SkRegion::kUnion_Op);
  EXPECT_TRUE(region.contains(13, 13));
  EXPECT_FALSE(region.contains(15, 15));
}

TEST(SkRegionTest, DifferenceOfEverythingEmpties) {
  SkRegion region;
  region.op({0, 0, 10, 10}, SkRegion::kUnion_Op);
  region.op({5, 0, 20, 10}, SkRegion::kUnion_Op);
  EXPECT_FALSE(region.op({-1, -1, 30, 30}, SkRegion::kDifference_Op));
  EXPECT_TRUE(region.isEmpty());
}

}  // namespace
