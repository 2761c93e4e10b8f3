/*
 * Checks the text and the 16 by 16 bitmap of a taskbar badge. The fixture fixes the locale and
 * sets up a shared resource bundle, which it removes after each test. Counts go through
 * FormatBadgeCount, while the drawing tests pass text straight to DrawBadgeOverlay and read single
 * pixels back.
 */
#include "src/win/badge_overlay.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include "platform/skia/sk_bitmap.h"
#include "platform/ui/base/resource/resource_bundle.h"
#include "src/common/product_strings.h"

namespace vireo {
namespace {

class BadgeOverlayTest : public testing::Test {
 protected:
  BadgeOverlayTest() {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en", "US"), status);
    ui::ResourceBundle::InitSharedInstanceWithLocale(
        "en-US", ProductStrings::Get(),
        ui::ResourceBundle::LoadResources::kDoNotLoad);
  }
  ~BadgeOverlayTest() override { ui::ResourceBundle::CleanupSharedInstance(); }
};

// No count and a count of 0 differ: the first gives a fixed mark, the second "0". The cap starts
// above 99, so 99 stays and 100 becomes "99+".
TEST_F(BadgeOverlayTest, CountsBecomeTheirBadgeText) {
  struct Case {
    std::optional<int32_t> count;
    const char* text;
  } cases[] = {
      {std::nullopt, "\xE2\x80\xA2"},
      {0, "0"},
      {99, "99"},
      {100, "99+"},
      {5000, "99+"},
      {-5, "-5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count.value_or(-1000));
    EXPECT_EQ(FormatBadgeCount(c.count), c.text);
  }
}

TEST_F(BadgeOverlayTest, OverlayIsClearOutsideTheCircleAndInkedInside) {
  for (const char* text : {"7", "99+", "a badge text far too long to fit"}) {
    SCOPED_TRACE(text);
    const SkBitmap overlay = DrawBadgeOverlay(text);
    ASSERT_EQ(overlay.width(), 16);
    ASSERT_EQ(overlay.height(), 16);
    for (auto [x, y] : {std::pair{0, 0}, {15, 0}, {0, 15}, {15, 15}}) {
      // The top byte of a Skia color is its alpha.
      EXPECT_EQ(overlay.getColor32(x, y) >> 24, 0u);
    }
    EXPECT_EQ(overlay.getColor32(8, 8) >> 24, 255u);
  }
}

TEST_F(BadgeOverlayTest, TextIsWhiteOnTheDarkCircle) {
  const SkBitmap blank = DrawBadgeOverlay("");
  const SkBitmap marked = DrawBadgeOverlay("8");
  EXPECT_EQ(blank.getColor32(8, 8), kBadgeCircleColor);
  int white = 0;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      white += marked.getColor32(x, y) == kBadgeTextColor ? 1 : 0;
    }
  }
  // Counts exact matches, so pixels blended at the glyph's edges do not add to the number.
  EXPECT_GT(white, 3);
}

}  // namespace
}  // namespace vireo
