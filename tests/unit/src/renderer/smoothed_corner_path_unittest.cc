#include "platform/blink/renderer/smoothed_corner_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace blink {
namespace {

using Verb = SkPath::Verb;

std::array<gfx::PointF, 4> Radii(float tl, float tr, float br, float bl) {
  return {gfx::PointF(tl, tl), gfx::PointF(tr, tr), gfx::PointF(br, br),
          gfx::PointF(bl, bl)};
}

// The points the path passes through (cubics' end points included).
std::vector<gfx::PointF> Points(const SkPath& path) {
  std::vector<gfx::PointF> points;
  for (const SkPath::Element& e : path.elements()) {
    if (e.verb != Verb::kClose) {
      points.emplace_back(e.x, e.y);
    }
  }
  return points;
}

TEST(SmoothedCornerPathTest, SquareCornersAreTheCornerPoints) {
  SkPath path;
  BuildSmoothedCornerPath(&path, SkRect::MakeXYWH(10, 20, 30, 40), 0.6f,
                          Radii(0, 0, 0, 0));
  const std::vector<SkPath::Element> expected = {
      {Verb::kMove, 10, 20}, {Verb::kLine, 40, 20}, {Verb::kLine, 40, 60},
      {Verb::kLine, 10, 60}, {Verb::kClose, 0, 0},
  };
  EXPECT_EQ(path.elements(), expected);
}

TEST(SmoothedCornerPathTest, NoAreaNoPath) {
  for (const SkRect& rect :
       {SkRect::MakeXYWH(0, 0, 0, 10), SkRect::MakeXYWH(0, 0, 10, 0),
        SkRect::MakeLTRB(10, 0, 0, 10)}) {
    SkPath path;
    path.moveTo(1, 1);
    BuildSmoothedCornerPath(&path, rect, 1, Radii(4, 4, 4, 4));
    EXPECT_TRUE(path.isEmpty());
  }
}

// How far the first corner reaches along the top edge, and the second
// corner back from its end: the point where each corner's curve meets the
// edge.
TEST(SmoothedCornerPathTest, CornersShareAnEdgeTooShortForThem) {
  struct Case {
    float width;
    float left;
    float right;
    float smoothing;
    float left_reach;   // From the top-left corner.
    float right_reach;  // From the top-right corner; < 0: not checked.
  } cases[] = {
      // Room for both: each reaches (1 + s) * r.
      {200, 20, 30, 0.5f, 30, 45},
      // Equal radii sharing 100: 50 each, smoothing 50 / 40 - 1.
      {100, 40, 40, 1, 50, 50},
      // Shares equal to the radii: no smoothing, the plain arcs.
      {90, 30, 60, 1, 30, 60},
      // Radii longer than the edge: shares below them give no smoothing,
      // never less.
      {60, 30, 60, 1, 30, -1},
      // A point corner beside a rounded one takes nothing of the edge.
      {50, 0, 40, 1, 0, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    SkPath path;
    BuildSmoothedCornerPath(&path, SkRect::MakeXYWH(0, 0, c.width, 100),
                            c.smoothing, Radii(c.left, c.right, 0, 0));
    std::vector<gfx::PointF> on_top;
    for (const gfx::PointF& p : Points(path)) {
      ASSERT_FALSE(std::isnan(p.x()) || std::isnan(p.y()));
      if (std::abs(p.y()) < 1e-4f) {
        on_top.push_back(p);
      }
    }
    ASSERT_GE(on_top.size(), 2u);
    float first = c.width, last = 0;
    for (const gfx::PointF& p : on_top) {
      // Past a point corner's own point.
      if (p.x() > 1e-4f || c.left == 0) {
        first = std::min(first, p.x());
      }
      if (p.x() < c.width - 1e-4f) {
        last = std::max(last, p.x());
      }
    }
    EXPECT_NEAR(c.left == 0 ? 0 : first, c.left_reach, 1e-3f);
    if (c.right_reach >= 0) {
      EXPECT_NEAR(c.width - last, c.right_reach, 1e-3f);
    }
  }
}

TEST(SmoothedCornerPathTest, UnsmoothedCornersAreQuarterCircles) {
  SkPath path;
  BuildSmoothedCornerPath(&path, SkRect::MakeXYWH(0, 0, 100, 100), 0,
                          Radii(20, 20, 20, 20));
  int cubics = 0;
  for (const SkPath::Element& e : path.elements()) {
    if (e.verb == Verb::kCubic) {
      ++cubics;
    }
  }
  EXPECT_EQ(cubics, 4);
  // The top-left arc goes from the left edge at 20 to the top edge at 20.
  EXPECT_EQ(path.elements()[0], (SkPath::Element{Verb::kMove, 0, 20}));
  EXPECT_NEAR(path.elements()[1].x, 20, 1e-4f);
  EXPECT_NEAR(path.elements()[1].y, 0, 1e-4f);
}

}  // namespace
}  // namespace blink
