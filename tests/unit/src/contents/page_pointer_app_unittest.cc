// The mouse as a page hears it, through input sent to the real executable:
// pointer events before the mouse events they stand for, over/out and
// enter/leave as the hovered element changes, buttons and click counts,
// pointer capture (moves and the release reaching the capturing element,
// then boundary events to where the mouse is), a cancelled pointerdown
// holding back the mouse events but not the click, and wheels scrolling
// the scroll container under the mouse before the view.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(PagePointerAppTest, MouseInputFiresPointerAndBoundaryEvents) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/page_pointer"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(
      result.out,
      "enter inner: pointerover@inner pointerenter@a pointerenter@inner "
      "mouseover@inner mouseenter@a mouseenter@inner pointermove@inner "
      "mousemove@inner\n"
      "inner to a: pointerout@inner pointerleave@inner mouseout@inner "
      "mouseleave@inner pointerover@a mouseover@a pointermove@a mousemove@a\n"
      "a to b: pointerout@a pointerleave@a mouseout@a mouseleave@a "
      "pointerover@b pointerenter@b mouseover@b mouseenter@b pointermove@b "
      "mousemove@b\n"
      "click: pointerdown@b(1,mouse,true,1) mousedown@b pointerup@b mouseup@b "
      "click@b(1,0,PointerEvent)\n"
      "second click: pointerdown@b(1,mouse,true,1) mousedown@b pointerup@b "
      "mouseup@b click@b(2,0,PointerEvent) dblclick@b(2,0,MouseEvent)\n"
      "middle: pointerdown@b(1,mouse,true,4) mousedown@b pointerup@b mouseup@b "
      "auxclick@b(1,1,PointerEvent)\n"
      "capture: pointerdown@b(1,mouse,true,1) has:true mousedown@b "
      "gotpointercapture@b pointermove@b mousemove@b pointerup@b mouseup@b "
      "click@b(1,0,PointerEvent) lostpointercapture@b pointerout@b "
      "pointerleave@b mouseout@b mouseleave@b pointerover@inner pointerenter@a "
      "pointerenter@inner mouseover@inner mouseenter@a mouseenter@inner "
      "pointermove@inner mousemove@inner\n"
      "cancelled pointerdown: pointerout@inner pointerleave@inner "
      "pointerleave@a mouseout@inner mouseleave@inner mouseleave@a "
      "pointerover@b pointerenter@b mouseover@b mouseenter@b "
      "pointerdown@b(1,mouse,true,1) pointerup@b click@b(1,0,PointerEvent)\n"
      "wheel over a scroller: scroll@scroller(40)\n"
      "wheel elsewhere: scroll@window\n"
      "api: NotFoundError,TypeError,InvalidStateError ping true 5 sp|lit|2 "
      "true 5,45 true\n")
      << result.err;
}

}  // namespace
}  // namespace vireo
