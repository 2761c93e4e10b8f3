#ifndef PLATFORM_UI_GFX_ICON_UTIL_H_
#define PLATFORM_UI_GFX_ICON_UTIL_H_

#include "platform/skia/sk_bitmap.h"
#include "platform/win/window_world.h"

// The engine's conversions between bitmaps and icon handles. Any thread.
class IconUtil {
 public:
  IconUtil() = delete;

  // A new icon with the bitmap's 32-bit pixels as they are stored;
  // the caller destroys it with `DestroyIcon`. Null for a bitmap without
  // pixels or one the table cannot take.
  static HICON CreateHICONFromSkBitmap(const SkBitmap& bitmap);
  // The icon's pixels as a premultiplied N32 bitmap; an empty bitmap for a
  // handle that is no icon.
  static SkBitmap CreateSkBitmapFromHICON(HICON icon);
};

#endif  // PLATFORM_UI_GFX_ICON_UTIL_H_
