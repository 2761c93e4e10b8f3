/*
 * Checks that a rectangle's right and bottom edges stop at INT_MAX, with width and height cut to
 * fit.
 */
#include "platform/ui/gfx/geometry/rect.h"

#include <gtest/gtest.h>

#include <climits>

namespace gfx {
namespace {

TEST(RectTest, RightAndBottomEdgesSaturate) {
  struct Case {
    // At x = INT_MAX - 10 only 10 of 100 columns fit. INT_MIN + INT_MAX is -1, so nothing is cut
    // there.
    Rect rect;
    int width;
    int height;
  } cases[] = {
      {Rect(INT_MAX - 10, 0, 100, 10), 10, 10},
      {Rect(0, INT_MAX - 1, 5, 100), 5, 1},
      {Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), INT_MAX, INT_MAX},
      {Rect(10, 10, -5, 3), 0, 3},
      {Rect(INT_MAX, 0, 1, 1), 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rect.x() << "," << c.rect.y());
    EXPECT_EQ(c.rect.width(), c.width);
    EXPECT_EQ(c.rect.height(), c.height);
  }
}

TEST(RectTest, MovingTheOriginCutsTheSizeAgain) {
  Rect rect(0, 0, 100, 100);
  rect.set_origin(Point(INT_MAX - 10, 0));
  EXPECT_EQ(rect.width(), 10);
  rect.set_size(Size(50, 50));
  // The origin is still INT_MAX - 10, so 50 is cut to 10.
  EXPECT_EQ(rect.width(), 10);
  EXPECT_EQ(rect.right(), INT_MAX);
}

}  // namespace
}  // namespace gfx
