#ifndef PLATFORM_WIN_ICON_HANDLES_H_
#define PLATFORM_WIN_ICON_HANDLES_H_

#include <cstddef>

#include "platform/win/window_world.h"

// Icon handles: each stands for an icon of the given size; nothing is
// drawn. Live handles are counted, so a test sees one that was never
// destroyed. Thread-safe.

// Null for an empty size.
HICON CreateIconHandle(int width, int height);
// FALSE for a handle that is not a live icon.
BOOL DestroyIcon(HICON icon);

namespace win {

#if defined(VIREO_TESTING)
size_t LiveIconCountForTesting();
#endif

}  // namespace win

#endif  // PLATFORM_WIN_ICON_HANDLES_H_
