// CSS transitions, CSS animations and script animations through the real
// executable: computed values during a run and after it (fill modes), the
// events in order with their names and elapsed times, cancels by
// `display: none`, by a removed animation name and by a changed-back
// value (which runs back), paused play states, the values between two
// keyframes for timing functions and value types, the script animation's
// controls and errors, a fade (its transition given by a custom property)
// that removes its element once its transition ends, classes swapped a frame
// after an insertion, a transition started by style reads alone, the events and
// animations of a preload's world, a painted box mid-transition, and a hidden
// page whose events wait until it is shown.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(PageAnimationsAppTest, StylesEventsAndPaintFollowTheAnimations) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/page_animations"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(
      result.out,
      "transition: [true,\"300px\",\"transitionrun:width:0 "
      "transitionstart:width:0 transitionend:width:0.4\"]\n"
      "cancelledByDisplayNone: [\"transitionrun:opacity:0 "
      "transitionstart:opacity:0 transitioncancel:opacity\",\"0\",0]\n"
      "iterations: [\"animationstart:pulse:0 animationiteration:pulse:0.06 "
      "animationiteration:pulse:0.12 animationend:pulse:0.18\",\"1\"]\n"
      "fillModes: [\"0.25\",\"translatex(40px)\",\"1\",[\"settle\"]]\n"
      "scriptAnimation: [[\"running\",true,true],true,true,\"finish\",\"1\","
      "200,true]\n"
      "bootstrapFade: [\"0.15s\",\"0s\",[\"opacity\",true],false]\n"
      "enterFrames: [\"transitionrun:opacity:0 transitionstart:opacity:0 "
      "transitionend:opacity:0.1\",\"1\"]\n"
      "inlineByReads: [\"0px\",\"0px\",true,\"transitionrun:margin-left:0 "
      "transitionstart:margin-left:0 transitionend:margin-left:0.3\","
      "\"width 0.4s linear 0s\"]\n"
      "reversed: [\"transitionrun:width transitionstart:width "
      "transitioncancel:width transitionrun:width transitionstart:width "
      "transitionend:width\",true,\"100px\"]\n"
      "zeroDuration: [\"0.5\",0,0]\n"
      "playStateAndCancel: [[\"paused\",true,true,\"spin\"],"
      "\"animationstart:spin animationcancel:spin\",\"idle\",0]\n"
      "valuesBetween: [\"0.25\",\"0.5\",\"0.5\",\"0.315357\",\"0.4\","
      "\"15px\",\"32px\",\"0px\",\"10px\",\"rgb(128, 0, 128)\","
      "\"rgba(0, 0, 255, 0.5)\",\"translateX(50px)\",\"scale(2)\","
      "\"block\",\"3\",\"0.75\"]\n"
      "scriptControls: [[\"running\",true,false,true,\"paused\",\"finished\","
      "1000,-1,\"running\",\"AbortError\",\"idle\",null,\"paused\",\"0.5\"],"
      "\"finished\",[\"TypeError\",\"InvalidStateError\",\"TypeError\","
      "\"TypeError\"]]\n"
      "otherWorld: [true,\"opacity\",0.05,true,true,0]\n"
      "paintMid: true\n"
      "painted: between\n"
      "hidden: 0 then [\"transitionrun:opacity:0\",\"transitionstart:opacity:"
      "0\",\"transitionend:opacity:0.05\"]\n")
      << result.err;
}

}  // namespace
}  // namespace vireo
