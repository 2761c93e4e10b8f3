/*
 * Converts between Skia bitmaps and Windows icon handles by copying pixels through temporary GDI
 * bitmaps. Both directions release those temporaries themselves, so the caller is left owning just
 * the result.
 */
#include "platform/ui/gfx/icon_util.h"

#include <cstring>
#include <vector>

#include "platform/win/icon.h"

HICON IconUtil::CreateHICONFromSkBitmap(const SkBitmap& bitmap) {
  if (bitmap.drawsNothing()) {
    return nullptr;
  }
  const int width = bitmap.width();
  const int height = bitmap.height();
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  // Reading through an explicit N32 premultiplied layout with tightly packed rows gives
  // CreateBitmap the same format whatever the source's own layout.
  const SkImageInfo info = SkImageInfo::MakeN32Premul(width, height);
  if (!bitmap.readPixels(info, pixels.data(), static_cast<size_t>(width) * 4, 0,
                         0)) {
    return nullptr;
  }
  HBITMAP colour = CreateBitmap(width, height, 1, 32, pixels.data());
  HBITMAP mask = CreateBitmap(width, height, 1, 32, nullptr);
  ICONINFO icon_info{};
  icon_info.fIcon = TRUE;
  icon_info.hbmColor = colour;
  icon_info.hbmMask = mask;
  HICON icon = colour && mask ? CreateIconIndirect(&icon_info) : nullptr;
  // CreateIconIndirect copies both bitmaps, so they are deleted whether or not the icon was made.
  DeleteObject(colour);
  DeleteObject(mask);
  return icon;
}

SkBitmap IconUtil::CreateSkBitmapFromHICON(HICON icon) {
  SkBitmap bitmap;
  ICONINFO icon_info{};
  if (!GetIconInfo(icon, &icon_info)) {
    return bitmap;
  }
  BITMAP record{};
  if (GetObjectW(icon_info.hbmColor, sizeof(record), &record) &&
      bitmap.tryAllocN32Pixels(record.bmWidth, record.bmHeight)) {
    GetBitmapBits(icon_info.hbmColor,
                  static_cast<LONG>(bitmap.computeByteSize()),
                  bitmap.getPixels());
  }
  // GetIconInfo hands out new bitmaps that the caller must delete, even when reading the pixels
  // failed.
  DeleteObject(icon_info.hbmColor);
  DeleteObject(icon_info.hbmMask);
  return bitmap;
}
