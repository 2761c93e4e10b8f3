/*
 * Checks how points, sizes, rectangles, insets, displays, window edges and colours pass between
 * script and C++. Readers are given script literals and an output prepared with a recognisable
 * value, which has to survive a failed read. Writers are compared as JSON text, which fixes the
 * order of keys along with their values. Rounding, clamping and overflow differ from type to type,
 * so the tables spell out the expected numbers.
 */
#include "src/bridge/converters/geometry_converters.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/node/node_test_environment.h"
#include "tests/unit/src/bridge/converters/converter_test_util.h"

namespace vireo {
namespace {

using test::ToJson;

TEST(GeometryConvertersTest, PointsSizesAndRectanglesReadEveryShape) {
  test::NodeTestEnvironment env;
  // One script value goes through all three readers, because they treat the same numbers
  // differently. In the first case the point rounds halves away from zero: 1.5 gives 2 and -2.5
  // gives -3. The rectangle instead grows to whole units: x spans 1.5 to 4.5, so it runs from 1 to
  // 5 with width 4, and y spans -2.5 to 1.5, so it runs from -3 to 2 with height 5.
  struct Case {
    const char* script;
    bool point;
    gfx::Point point_value;
    bool size;
    gfx::Size size_value;
    bool rect;
    gfx::Rect rect_value;
  } const cases[] = {
      {"({x: 1.5, y: -2.5, width: 3, height: 4})",
       true,
       {2, -3},
       true,
       {3, 4},
       true,
       {1, -3, 4, 5}},
      {"({x: 1, y: 2, width: -5, height: 4})",
       true,
       {1, 2},
       true,
       {0, 4},
       true,
       {1, 2, 0, 4}},
      {"({x: 1, y: 'a', width: 3})", false, {}, false, {}, false, {}},
      {"({x: 1})", false, {}, false, {}, false, {}},
      {"Object.create({x: 7, y: 8, width: 1, height: 1})",
       true,
       {7, 8},
       true,
       {1, 1},
       true,
       {7, 8, 1, 1}},
      {"5", false, {}, false, {}, false, {}},
      {"({x: 0, y: 0, width: 2, height: NaN})",
       true,
       {0, 0},
       false,
       {},
       true,
       {0, 0, 2, 0}},
  };
  // No case expects these values, so finding one afterwards means the reader did not write.
  const gfx::Point kept_point(-9, -9);
  const gfx::Size kept_size(9, 9);
  const gfx::Rect kept_rect(9, 9, 9, 9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    v8::Local<v8::Value> value = env.RunScript(c.script);
    gfx::Point point = kept_point;
    EXPECT_EQ(c.point, ConvertV8ToPoint(env.isolate(), value, &point));
    EXPECT_EQ(c.point ? c.point_value : kept_point, point);
    gfx::Size size = kept_size;
    EXPECT_EQ(c.size, ConvertV8ToSize(env.isolate(), value, &size));
    // A negative width is read as 0 and is no failure. A NaN height fails the size but gives the
    // rectangle a height of 0.
    EXPECT_EQ(c.size ? c.size_value : kept_size, size);
    gfx::Rect rect = kept_rect;
    // Properties inherited through Object.create count like own ones.
    EXPECT_EQ(c.rect, ConvertV8ToRect(env.isolate(), value, &rect));
    EXPECT_EQ(c.rect ? c.rect_value : kept_rect, rect);
  }
}

TEST(GeometryConvertersTest, WritersRoundTripThroughReaders) {
  test::NodeTestEnvironment env;
  v8::Isolate* isolate = env.isolate();
  EXPECT_EQ(R"({"x":3,"y":-4})",
            ToJson(env, ConvertPointToV8(isolate, gfx::Point(3, -4))));
  EXPECT_EQ(R"({"x":1.5,"y":2})",
            ToJson(env, ConvertPointFToV8(isolate, gfx::PointF(1.5f, 2))));
  EXPECT_EQ(R"({"width":5,"height":6})",
            ToJson(env, ConvertSizeToV8(isolate, gfx::Size(5, 6))));
  EXPECT_EQ(R"({"x":1,"y":2,"width":3,"height":4})",
            ToJson(env, ConvertRectToV8(isolate, gfx::Rect(1, 2, 3, 4))));

  gfx::Rect rect;
  ASSERT_TRUE(ConvertV8ToRect(
      isolate, ConvertRectToV8(isolate, gfx::Rect(-1, 2, 30, 40)), &rect));
  EXPECT_EQ(gfx::Rect(-1, 2, 30, 40), rect);
  gfx::PointF point;
  // Both 0.25 and -8 are exact in binary floating point, so the comparison needs no tolerance.
  ASSERT_TRUE(ConvertV8ToPointF(
      isolate, ConvertPointFToV8(isolate, gfx::PointF(0.25f, -8)), &point));
  EXPECT_EQ(gfx::PointF(0.25f, -8), point);
}

TEST(GeometryConvertersTest, InsetsNeedEveryEdgeAndSaturate) {
  test::NodeTestEnvironment env;
  gfx::Insets insets;
  ASSERT_TRUE(ConvertV8ToInsets(
      env.isolate(),
      env.RunScript("({top: 1.9, left: 2, bottom: 3, right: 4})"), &insets));
  // Fractions are cut off, not rounded: 1.9 becomes 1, where the point reader would give 2.
  EXPECT_EQ(1, insets.top());
  EXPECT_EQ(2, insets.left());
  EXPECT_EQ(3, insets.bottom());
  EXPECT_EQ(4, insets.right());

  ASSERT_TRUE(ConvertV8ToInsets(
      env.isolate(),
      env.RunScript("({top: 2e9, left: 0, bottom: 2e9, right: -1e12})"),
      &insets));
  EXPECT_EQ(2000000000, insets.top());
  // Top and bottom together must fit an int. With 2000000000 already at the top, bottom is cut to
  // the 147483647 that remain.
  EXPECT_EQ(2147483647 - 2000000000, insets.bottom());
  // Written as a subtraction because 2147483648 does not fit an int, so negating it would not give
  // an int constant.
  EXPECT_EQ(-2147483647 - 1, insets.right());

  EXPECT_FALSE(ConvertV8ToInsets(
      env.isolate(), env.RunScript("({top: 1, left: 2, bottom: 3})"), &insets));
}

TEST(GeometryConvertersTest, DisplayWritesEveryKeyInOrder) {
  test::NodeTestEnvironment env;
  // An id above 32 bits shows that it is written in full: 2 to the power 40 is 1099511627776,
  // which a script number holds exactly.
  display::Display display(int64_t{1} << 40);
  display.set_bounds(gfx::Rect(0, 0, 1920, 1080));
  display.set_work_area(gfx::Rect(0, 0, 1920, 1040));
  display.set_native_origin(gfx::Point(5, 6));
  display.set_device_scale_factor(1.5f);
  display.set_rotation(display::Display::Rotation::ROTATE_270);
  display.set_touch_support(2);
  display.set_accelerometer_support(7);
  display.set_maximum_cursor_size(gfx::Size(64, 64));
  display.set_display_frequency(60);
  display.set_label("Built-in");
  display.set_detected(true);
  // The internal display is known by an id shared across the process, not by a field of this
  // object; matching ids make "internal" true.
  display::Display::SetInternalDisplayId(int64_t{1} << 40);
  // The sizes are taken from the two rectangles: "size" from the bounds and "workAreaSize" from
  // the work area. Touch support 2 is written as "unavailable" and accelerometer support 7 as
  // "unknown". The whole text is compared, so a new or moved key has to be entered here too.
  EXPECT_EQ(
      R"({"accelerometerSupport":"unknown",)"
      R"("bounds":{"x":0,"y":0,"width":1920,"height":1080},)"
      R"("colorDepth":24,)"
      R"("colorSpace":"{primaries:BT709, transfer:SRGB, matrix:RGB, range:FULL}",)"
      R"("depthPerComponent":8,"detected":true,"displayFrequency":60,)"
      R"("id":1099511627776,"internal":true,"label":"Built-in",)"
      R"("maximumCursorSize":{"width":64,"height":64},"monochrome":false,)"
      R"("nativeOrigin":{"x":5,"y":6},"rotation":270,"scaleFactor":1.5,)"
      R"("size":{"width":1920,"height":1080},)"
      R"("workArea":{"x":0,"y":0,"width":1920,"height":1040},)"
      R"("workAreaSize":{"width":1920,"height":1040},)"
      R"("touchSupport":"unavailable"})",
      ToJson(env, ConvertDisplayToV8(env.isolate(), display)));
  // Undoes the process-wide setting, so displays in later tests do not appear internal.
  display::Display::SetInternalDisplayId(-1);
}

TEST(GeometryConvertersTest, WindowEdgesAndColours) {
  test::NodeTestEnvironment env;
  // The position in this list is the edge number, so the order matters.
  const char* const edges[] = {"left",        "right",       "top",
                               "top-left",    "top-right",   "bottom",
                               "bottom-left", "bottom-right"};
  for (int32_t edge = 0; edge < 8; ++edge) {
    EXPECT_EQ(std::string("\"") + edges[edge] + "\"",
              ToJson(env, ConvertWindowEdgeToV8(env.isolate(), edge)));
  }
  // The first numbers past either end, 8 and -1, give a name instead of failing.
  EXPECT_EQ("\"unknown\"",
            ToJson(env, ConvertWindowEdgeToV8(env.isolate(), 8)));
  EXPECT_EQ("\"unknown\"",
            ToJson(env, ConvertWindowEdgeToV8(env.isolate(), -1)));

  // In the hash form with eight digits alpha comes first, so '#80ff0000' is half-transparent red.
  // A string that names no colour still converts, to opaque white. Values that are no strings fail
  // and keep the prepared colour.
  struct Case {
    const char* script;
    bool converts;
    uint32_t color;
  } const cases[] = {
      {"'#80ff0000'", true, 0x80FF0000}, {"'rgb(255, 0, 0)'", true, 0xFFFF0000},
      {"'nope'", true, 0xFFFFFFFF},      {"0xff0000", false, 0x12345678},
      {"undefined", false, 0x12345678},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    uint32_t color = 0x12345678;
    EXPECT_EQ(c.converts,
              ConvertV8ToColor(env.isolate(), env.RunScript(c.script), &color));
    EXPECT_EQ(c.color, color);
  }
}

}  // namespace
}  // namespace vireo
