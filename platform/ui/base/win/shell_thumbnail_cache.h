#ifndef PLATFORM_UI_BASE_WIN_SHELL_THUMBNAIL_CACHE_H_
#define PLATFORM_UI_BASE_WIN_SHELL_THUMBNAIL_CACHE_H_

#include <string>

#include "platform/win/icon.h"
#include "platform/win/rpc.h"
#include "platform/win/windows_types.h"

class IShellItem;

// The shell's local thumbnail cache. It sits here, above the image codecs:
// a thumbnail is the item's image file (PNG or JPEG) decoded and scaled
// with good quality; other files have none. Each object has one reference;
// `Release` deletes it. UI thread.

// {50EF4544-AC9F-4A8E-B21B-8A26180DB13F}
inline constexpr CLSID CLSID_LocalThumbnailCache = {
    0x50EF4544,
    0xAC9F,
    0x4A8E,
    {0xB2, 0x1B, 0x8A, 0x26, 0x18, 0x0D, 0xB1, 0x3F}};

inline constexpr DWORD WTS_SCALETOREQUESTEDSIZE = 0x40;
inline constexpr DWORD WTS_SCALEUP = 0x10000;
// The cache cannot make a thumbnail of the item.
inline constexpr HRESULT WTS_E_FAILEDEXTRACTION =
    static_cast<HRESULT>(0x8004B200);

// A bitmap the cache hands out; it owns the bitmap handle.
class ISharedBitmap {
 public:
  explicit ISharedBitmap(HBITMAP bitmap);
  ISharedBitmap(const ISharedBitmap&) = delete;
  ISharedBitmap& operator=(const ISharedBitmap&) = delete;

  HRESULT GetSharedBitmap(HBITMAP* bitmap);
  ULONG Release();

 private:
  ~ISharedBitmap();
  HBITMAP bitmap_;
};

class IThumbnailCache {
 public:
  IThumbnailCache();
  IThumbnailCache(const IThumbnailCache&) = delete;
  IThumbnailCache& operator=(const IThumbnailCache&) = delete;

  // A thumbnail of `item` whose larger side is `requested` pixels: scaled
  // down with WTS_SCALETOREQUESTEDSIZE, and up too with WTS_SCALEUP.
  // `out_flags` and `id` may be null and are not written.
  HRESULT GetThumbnail(IShellItem* item,
                       UINT requested,
                       DWORD flags,
                       ISharedBitmap** bitmap,
                       DWORD* out_flags,
                       void* id);
  ULONG Release();

 private:
  ~IThumbnailCache();
};

// Makes the local thumbnail cache; needs a COM apartment on the calling
// thread (CO_E_NOTINITIALIZED otherwise).
HRESULT CoCreateInstance(const CLSID& clsid,
                         void* outer,
                         DWORD context,
                         IThumbnailCache** cache);

namespace win {

#if defined(VIREO_TESTING)
// Makes the next call of `step` ("CoCreateInstance", "GetThumbnail",
// "GetSharedBitmap") fail with `result`, once.
void FailNextThumbnailStepForTesting(const std::string& step, HRESULT result);
// Thumbnail caches and shared bitmaps alive, and calls made of the cache.
int LiveThumbnailObjectsForTesting();
int ThumbnailCallsForTesting();
#endif

}  // namespace win

#endif  // PLATFORM_UI_BASE_WIN_SHELL_THUMBNAIL_CACHE_H_
