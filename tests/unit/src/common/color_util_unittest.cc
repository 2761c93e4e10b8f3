/*
 * Checks the colour text parser against a table of accepted and refused strings, then checks the
 * formatters and that formatted text parses again.
 */
#include "src/common/color_util.h"

#include <gtest/gtest.h>

namespace vireo {
namespace {

TEST(ColorUtilTest, ParsesEveryForm) {
  struct Case {
    const char* text;
    std::optional<SkColor> color;
  } cases[] = {
      // Alpha first in the 4- and 8-digit forms.
      {"#8000FF00", 0x8000FF00},
      {"#F0F0", 0xFF00FF00},
      {"#0fff", 0x00FFFFFF},
      {"#FFF", 0xFFFFFFFF},
      {"#FFFFFF", 0xFFFFFFFF},
      {"#12G4", std::nullopt},
      {"#12345G78", std::nullopt},
      {"#12", std::nullopt},
      {"rgb(255, 0, 128)", 0xFFFF0080},
      {"rgba(0,0,0,0.5)", 0x80000000},
      {"rgb(100%, 0%, 0%)", 0xFFFF0000},
      {"hsl(120, 100%, 50%)", 0xFF00FF00},
      {"hsla(0, 0%, 100%, 0)", 0x00FFFFFF},
      {"rgb(1, 2)", std::nullopt},
      {"rgba(1, 2, 3)", std::nullopt},
      {"red", std::nullopt},
      {"", std::nullopt},
  };
  // A short form doubles each digit: #F0F0 gives alpha FF, red 00, green FF, blue 00. A fractional
  // alpha is scaled to 255 and rounded, so 0.5 gives 127.5 and then 0x80.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseColorString(c.text), c.color);
  }
}

// Colours are held alpha first but written alpha last, so 0x8000FF00 becomes 00ff0080.
TEST(ColorUtilTest, FormatsWithAlphaLastOrDropped) {
  EXPECT_EQ(FormatColorRgbHex(0x8000FF00), "#00ff00");
  EXPECT_EQ(FormatColorRgbaHex(0x8000FF00, false), "00ff0080");
  EXPECT_EQ(FormatColorRgbaHex(0x8000FF00, true), "#00ff0080");
  // The 6-digit text reads back as the opaque colour.
  EXPECT_EQ(ParseColorString(FormatColorRgbHex(0x12345678)), 0xFF345678u);
}

}  // namespace
}  // namespace vireo
