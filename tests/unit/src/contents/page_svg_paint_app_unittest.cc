// Inline SVG drawings through the real executable: shapes, groups, view
// boxes, gradients, uses, opacity, text and data: images painted into the
// page's captured pixels (a file: image the page names stays out), a shape
// styled by the page's stylesheet, shapes hit by their outline with
// pointer-events and by the mouse, repaint after a change, and a scroll
// container painted scrolled and clipped.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(PageSvgPaintAppTest, DrawingsPaintAndHitByOutline) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/page_svg_paint"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(
      result.out,
      // Rounded rect (corner left blank), a class-styled circle and its box
      // corner, a gradient's two halves in a moved group, a stroked line, a
      // display:none rect, half opacity, a ring's stroke and hole, a use of
      // another drawing's symbol, the file: image left out, the data: one
      // shown, and a view box scaling a rect (a drawing of the page's own
      // in an attribute of ours is not painted).
      "shapes: 30,30=255,0,0 11,11=255,255,255 100,30=0,128,0 "
      "83,13=255,255,255 145,30=255,0,0 175,30=0,0,255 220,10=0,0,255 "
      "220,40=255,255,255 270,30=127,127,127 330,11=0,0,0 "
      "330,30=255,255,255 370,20=255,128,0 315,75=255,255,255 "
      "355,75=0,128,0 25,125=0,0,255 75,175=255,255,255\n"
      "text: true\n"
      "hits: 20,30=round 11,11=chart 100,30=dot 83,13=chart 220,10=line "
      "220,14=chart 330,30=chart 330,11=ring\n"
      "pointer-events: inside:chart all:ring fill:ring fill on stroke:chart "
      "none:chart display none:chart text:label text none:chart hidden:chart "
      "fill true,false,true,false stroke true,false,true\n"
      "mouse: dot,chart\n"
      "changed: 100,30=255,0,255 11,11=255,0,0 270,30=255,255,255\n"
      // The list's second block and a drawing in it, scrolled into view;
      // a fixed box inside it is not clipped.
      "scrolled: 50,250=0,128,0 50,299=0,128,0 50,305=255,255,255 "
      "10,210=255,255,0 460,360=255,0,255 hit rgb(0, 128, 0),inlist\n")
      << result.err;
}

}  // namespace
}  // namespace vireo
