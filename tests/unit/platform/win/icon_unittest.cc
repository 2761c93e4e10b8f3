/*
 * Checks that icons hold their own pixels and that handles are counted, copied and released
 * correctly. Each test builds icons from short pixel lists and then reads pixels or live counts
 * back through test hooks. The fixture empties the table afterwards, so every count starts from
 * zero.
 */
#include "platform/win/icon.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class IconTableTest : public testing::Test {
 protected:
  ~IconTableTest() override { win::ResetIconTableForTesting(); }

  // The list must hold width x height values, since only its address is passed on. Both bitmaps
  // are deleted as soon as the icon exists, so an icon that merely pointed to them would lose its
  // pixels.
  HICON MakeIcon(const std::vector<uint32_t>& pixels, int width, int height) {
    HBITMAP colour = CreateBitmap(width, height, 1, 32, pixels.data());
    HBITMAP mask = CreateBitmap(width, height, 1, 32, nullptr);
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(colour);
    DeleteObject(mask);
    return icon;
  }
};

TEST_F(IconTableTest, IconKeepsItsPixelsAfterItsBitmapsAreDeleted) {
  HICON icon = MakeIcon({0xFF102030, 0x80000000}, 2, 1);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(win::LiveBitmapCountForTesting(), 0);
  const auto pixels = win::GetIconPixelsForTesting(icon);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->width, 2);
  EXPECT_EQ(pixels->height, 1);
  EXPECT_EQ(pixels->pixels, (std::vector<uint32_t>{0xFF102030, 0x80000000}));
}

// The copy is an icon of its own: it keeps its pixels when the first one is destroyed. Destroying
// the same handle twice must fail and leave the count alone.
TEST_F(IconTableTest, LiveCountFollowsCopiesAndDestruction) {
  HICON icon = MakeIcon({1, 2, 3, 4}, 2, 2);
  HICON copy = CopyIcon(icon);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, icon);
  EXPECT_EQ(win::LiveIconCountForTesting(), 2);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DestroyIcon(icon));
  EXPECT_EQ(win::GetIconPixelsForTesting(copy)->pixels,
            (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_TRUE(DestroyIcon(copy));
  EXPECT_EQ(win::LiveIconCountForTesting(), 0);
}

// The call makes two new bitmaps, colour and mask, as the live count of 2 shows. The caller has to
// delete both, or they leak.
TEST_F(IconTableTest, IconInfoHandsOutBitmapsTheCallerDeletes) {
  HICON icon = MakeIcon({7, 8, 9}, 3, 1);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  EXPECT_EQ(win::LiveBitmapCountForTesting(), 2);
  BITMAP record{};
  ASSERT_EQ(GetObjectW(info.hbmColor, sizeof(record), &record),
            static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(record.bmWidth, 3);
  EXPECT_EQ(record.bmBitsPixel, 32);
  uint32_t bits[3] = {};
  // Three pixels of four bytes each make 12 bytes.
  EXPECT_EQ(GetBitmapBits(info.hbmColor, sizeof(bits), bits), 12);
  EXPECT_EQ(bits[2], 9u);
  EXPECT_TRUE(DeleteObject(info.hbmColor));
  EXPECT_TRUE(DeleteObject(info.hbmMask));
  EXPECT_EQ(win::LiveBitmapCountForTesting(), 0);
}

TEST_F(IconTableTest, RefusesWhatIsNoIconOrBitmap) {
  HBITMAP bitmap = CreateBitmap(1, 1, 1, 32, nullptr);
  // An icon without its bitmaps cannot be made.
  ICONINFO info{TRUE, 0, 0, nullptr, nullptr};
  EXPECT_EQ(CreateIconIndirect(&info), nullptr);
  EXPECT_EQ(CreateIconIndirect(nullptr), nullptr);
  // Only the depth differs from the call that worked above: 24 bits instead of 32.
  EXPECT_EQ(CreateBitmap(1, 1, 1, 24, nullptr), nullptr);
  // A bitmap's handle is no icon.
  EXPECT_FALSE(DestroyIcon(reinterpret_cast<HICON>(bitmap)));
  EXPECT_EQ(CopyIcon(reinterpret_cast<HICON>(bitmap)), nullptr);
  EXPECT_EQ(win::LiveIconCountForTesting(), 0);
}

}  // namespace
