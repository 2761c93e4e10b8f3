/*
 * Sends a bitmap to an icon and back, and tries the empty bitmap and the null icon. Both tests end
 * on live-object counts, which reveal a bitmap that a conversion failed to release.
 */
#include "platform/ui/gfx/icon_util.h"

#include <gtest/gtest.h>

#include "platform/win/icon.h"

namespace {

TEST(IconUtilTest, BitmapRoundTripsThroughAnIconAndLeavesNothingLive) {
  SkBitmap bitmap;
  ASSERT_TRUE(bitmap.tryAllocN32Pixels(3, 2));
  *bitmap.getAddr32(2, 1) = 0xFF0000FF;
  *bitmap.getAddr32(0, 0) = 0x40102030;
  HICON icon = IconUtil::CreateHICONFromSkBitmap(bitmap);
  ASSERT_NE(icon, nullptr);
  const SkBitmap back = IconUtil::CreateSkBitmapFromHICON(icon);
  ASSERT_EQ(back.width(), 3);
  ASSERT_EQ(back.height(), 2);
  EXPECT_EQ(back.getColor32(2, 1), 0xFF0000FFu);
  EXPECT_EQ(back.getColor32(0, 0), 0x40102030u);
  // Never written, so it must come back as fully transparent zero.
  EXPECT_EQ(back.getColor32(1, 0), 0u);
  // The caller owns the icon; it has to go before the counts can be zero.
  DestroyIcon(icon);
  EXPECT_EQ(win::LiveIconCountForTesting(), 0);
  EXPECT_EQ(win::LiveBitmapCountForTesting(), 0);
}

TEST(IconUtilTest, NoIconForAnEmptyBitmapAndNoPixelsForANonIcon) {
  EXPECT_EQ(IconUtil::CreateHICONFromSkBitmap(SkBitmap()), nullptr);
  EXPECT_TRUE(IconUtil::CreateSkBitmapFromHICON(nullptr).drawsNothing());
  EXPECT_EQ(win::LiveBitmapCountForTesting(), 0);
}

}  // namespace
