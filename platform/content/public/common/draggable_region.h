#ifndef PLATFORM_CONTENT_PUBLIC_COMMON_DRAGGABLE_REGION_H_
#define PLATFORM_CONTENT_PUBLIC_COMMON_DRAGGABLE_REGION_H_

#include <cstdint>

namespace content {

// One area a page marks as moving its window, or as not moving it. The
// values come from the renderer and are not trusted.
struct DraggableRegion {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool draggable = false;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_COMMON_DRAGGABLE_REGION_H_
