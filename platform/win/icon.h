#ifndef PLATFORM_WIN_ICON_H_
#define PLATFORM_WIN_ICON_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/win/window_world.h"

// Bitmaps and icons of this build: each handle is a row in a table of live
// objects holding 32-bit pixels (premultiplied BGRA, rows top down), so that
// a test can read what an icon shows and count what was never destroyed.
// UI thread only.

struct HBITMAP__;
using HBITMAP = HBITMAP__*;

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  uint16_t bmPlanes;
  uint16_t bmBitsPixel;
  void* bmBits;
};
static_assert(sizeof(BITMAP) == 32);

struct ICONINFO {
  BOOL fIcon;
  DWORD xHotspot;
  DWORD yHotspot;
  HBITMAP hbmMask;
  HBITMAP hbmColor;
};

// A bitmap of one plane at 32 bits per pixel (other depths fail with null);
// `bits` holds `width` x `height` pixels, or is null for a cleared bitmap.
HBITMAP CreateBitmap(int width,
                     int height,
                     UINT planes,
                     UINT bits_per_pixel,
                     const void* bits);
// Copies up to `size` bytes of the bitmap's pixels; the count copied, 0 for
// a handle that is not a live bitmap.
LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits);
// Fills a `BITMAP` for a live bitmap (`size` must hold one); bmBits is null
// as for a device-dependent bitmap. The bytes written, or 0.
int GetObjectW(HGDIOBJ object, int size, void* out);
// An icon from the colour bitmap of `info` (its pixels copied); null when
// `info` or the colour bitmap is missing. The bitmaps stay the caller's.
HICON CreateIconIndirect(const ICONINFO* info);
// A new colour bitmap and mask of the icon, which the caller deletes.
BOOL GetIconInfo(HICON icon, ICONINFO* info);
// A second icon with the same pixels; null for a handle that is no icon.
HICON CopyIcon(HICON icon);
// False for a handle that is not a live icon (destroyed twice included).
BOOL DestroyIcon(HICON icon);

// A resource named by number rather than by text.
inline LPCWSTR MAKEINTRESOURCEW(uintptr_t id) {
  return reinterpret_cast<LPCWSTR>(id);
}
// The executable's icon resource 1 (of the executable's module handle),
// shared: it is no row of the table and never destroyed. Null for any
// other module or resource.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);

namespace win {

// The pixels an icon shows.
struct IconPixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // Premultiplied BGRA, rows top down.
};

#if defined(VIREO_TESTING)
std::optional<IconPixels> GetIconPixelsForTesting(HICON icon);
// Icons made and not yet destroyed.
int LiveIconCountForTesting();
// Bitmaps made and not yet deleted.
int LiveBitmapCountForTesting();
// Forgets every icon and bitmap.
void ResetIconTableForTesting();
#endif

}  // namespace win

#endif  // PLATFORM_WIN_ICON_H_
