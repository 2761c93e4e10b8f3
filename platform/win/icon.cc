/*
 * Keeps bitmaps and icons as pixel buffers in two maps, under made-up handle numbers drawn from
 * one counter. Making an icon from a bitmap, copying it or taking it apart duplicates the pixels,
 * so no entry depends on another and each is destroyed on its own. There is no lock, so calls must
 * stay on one thread.
 */
#include "platform/win/icon.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/base/no_destructor.h"
#include "platform/win/icon_internal.h"
#include "platform/win/task_dialog.h"

namespace {

// `data` holds width * height pixels, row after row without padding.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> data;
};

struct IconTable {
  std::map<uintptr_t, Pixels> bitmaps;
  std::map<uintptr_t, Pixels> icons;
  // A range of its own, so that no icon or bitmap handle equals a window's
  // or a brush's.
  uintptr_t next = 0x7E000000;
};

IconTable& Table() {
  static base::NoDestructor<IconTable> table;
  return *table;
}

// Steps first, so the first handle is 0x7E000010. The counter is not set back even when the tables
// are cleared, so a stale handle does not come to name a newer object.
uintptr_t NextHandle() {
  Table().next += 16;
  return Table().next;
}

// The result points into a map node, which later inserts do not move; it holds until that entry is
// erased.
const Pixels* FindBitmap(HBITMAP bitmap) {
  auto it = Table().bitmaps.find(reinterpret_cast<uintptr_t>(bitmap));
  return it == Table().bitmaps.end() ? nullptr : &it->second;
}

const Pixels* FindIcon(HICON icon) {
  auto it = Table().icons.find(reinterpret_cast<uintptr_t>(icon));
  return it == Table().icons.end() ? nullptr : &it->second;
}

HBITMAP AddBitmap(Pixels pixels) {
  const uintptr_t handle = NextHandle();
  Table().bitmaps.emplace(handle, std::move(pixels));
  return reinterpret_cast<HBITMAP>(handle);
}

HICON AddIcon(Pixels pixels) {
  const uintptr_t handle = NextHandle();
  Table().icons.emplace(handle, std::move(pixels));
  return reinterpret_cast<HICON>(handle);
}

}  // namespace

HBITMAP CreateBitmap(int width,
                     int height,
                     UINT planes,
                     UINT bits_per_pixel,
                     const void* bits) {
  // The product is taken in 64 bits so that it cannot overflow. The limit is 67,108,864 pixels,
  // which 8192 x 8192 just meets; at 4 bytes each that is 2^28 bytes, so byte counts also fit a
  // LONG.
  if (width <= 0 || height <= 0 || planes != 1 || bits_per_pixel != 32 ||
      static_cast<int64_t>(width) * height > (1 << 26)) {
    return nullptr;
  }
  Pixels pixels;
  pixels.width = width;
  pixels.height = height;
  pixels.data.assign(static_cast<size_t>(width) * height, 0);
  // `bits` must hold width * height * 4 bytes; no length is passed to check that against.
  if (bits) {
    std::memcpy(pixels.data.data(), bits, pixels.data.size() * 4);
  }
  return AddBitmap(std::move(pixels));
}

LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits) {
  const Pixels* pixels = FindBitmap(bitmap);
  if (!pixels || size <= 0 || !bits) {
    return 0;
  }
  // A short buffer receives the leading bytes only, which may end in the middle of a row.
  const size_t count =
      std::min(static_cast<size_t>(size), pixels->data.size() * 4);
  std::memcpy(bits, pixels->data.data(), count);
  return static_cast<LONG>(count);
}

int GetObjectW(HGDIOBJ object, int size, void* out) {
  const Pixels* pixels = FindBitmap(static_cast<HBITMAP>(object));
  if (!pixels || !out || size < static_cast<int>(sizeof(BITMAP))) {
    return 0;
  }
  BITMAP record{};
  record.bmWidth = pixels->width;
  record.bmHeight = pixels->height;
  record.bmWidthBytes = pixels->width * 4;
  record.bmPlanes = 1;
  record.bmBitsPixel = 32;
  // Built locally and copied as bytes, so `out` needs no particular alignment.
  std::memcpy(out, &record, sizeof(record));
  return sizeof(record);
}

HICON CreateIconIndirect(const ICONINFO* info) {
  if (!info) {
    return nullptr;
  }
  // Only the colour bitmap is looked at; the mask, the hotspot and `fIcon` have no effect on the
  // icon.
  const Pixels* colour = FindBitmap(info->hbmColor);
  if (!colour) {
    return nullptr;
  }
  return AddIcon(*colour);
}

BOOL GetIconInfo(HICON icon, ICONINFO* info) {
  const Pixels* pixels = FindIcon(icon);
  if (!pixels || !info) {
    return FALSE;
  }
  Pixels mask;
  mask.width = pixels->width;
  mask.height = pixels->height;
  // The mask is zeros at the icon's size and carries nothing of its transparency.
  mask.data.assign(pixels->data.size(), 0);
  Pixels colour = *pixels;
  *info = {};
  info->fIcon = TRUE;
  // Each successful call adds two bitmaps to the live count until both are deleted.
  info->hbmColor = AddBitmap(std::move(colour));
  info->hbmMask = AddBitmap(std::move(mask));
  return TRUE;
}

HICON CopyIcon(HICON icon) {
  const Pixels* pixels = FindIcon(icon);
  return pixels ? AddIcon(*pixels) : nullptr;
}

BOOL DestroyIcon(HICON icon) {
  // erase gives the number of entries removed, so null, a second destroy and the shared icon of
  // LoadIconW all yield FALSE.
  return Table().icons.erase(reinterpret_cast<uintptr_t>(icon)) ? TRUE : FALSE;
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
  // Below the table's range.
  constexpr uintptr_t kExecutableIcon = 0x7D000010;
  // `name` is compared as a pointer: a numbered resource is a small integer in pointer form, and
  // its characters must not be read.
  if (instance != GetModuleHandleW(nullptr) || name != MAKEINTRESOURCEW(1)) {
    return nullptr;
  }
  // With no entry behind this handle, CopyIcon gives null for it and GetIconInfo gives FALSE.
  return reinterpret_cast<HICON>(kExecutableIcon);
}

namespace win {

#if defined(VIREO_TESTING)
std::optional<IconPixels> GetIconPixelsForTesting(HICON icon) {
  return internal::GetIconPixels(icon);
}

int LiveIconCountForTesting() {
  return static_cast<int>(Table().icons.size());
}

int LiveBitmapCountForTesting() {
  return static_cast<int>(Table().bitmaps.size());
}

void ResetIconTableForTesting() {
  Table().icons.clear();
  Table().bitmaps.clear();
}
#endif

namespace internal {

std::optional<IconPixels> GetIconPixels(HICON icon) {
  const Pixels* pixels = FindIcon(icon);
  if (!pixels) {
    return std::nullopt;
  }
  return IconPixels{pixels->width, pixels->height, pixels->data};
}

// False also means that the object is of another kind, and it is then left untouched.
bool DeleteBitmapObject(HGDIOBJ object) {
  return Table().bitmaps.erase(reinterpret_cast<uintptr_t>(object)) > 0;
}

}  // namespace internal

}  // namespace win
