#ifndef PLATFORM_WIN_ICON_INTERNAL_H_
#define PLATFORM_WIN_ICON_INTERNAL_H_

#include <optional>

#include "platform/win/icon.h"

namespace win::internal {

// Deletes `object` when it is a live bitmap of the icon table: the part of
// `DeleteObject` that concerns bitmaps.
bool DeleteBitmapObject(HGDIOBJ object);
// The pixels of a live icon, for the shell objects that keep copies.
std::optional<IconPixels> GetIconPixels(HICON icon);

}  // namespace win::internal

#endif  // PLATFORM_WIN_ICON_INTERNAL_H_
