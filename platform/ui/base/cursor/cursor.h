#ifndef PLATFORM_UI_BASE_CURSOR_CURSOR_H_
#define PLATFORM_UI_BASE_CURSOR_CURSOR_H_

#include <cstdint>

#include "platform/skia/sk_bitmap.h"
#include "platform/ui/gfx/geometry/point.h"

namespace ui {

// The engine's cursor type numbers, -1 (no cursor) to 53; the ones named
// here are those code picks by number.
namespace cursor_type {
inline constexpr int32_t kNull = -1;
inline constexpr int32_t kPointer = 0;
inline constexpr int32_t kHand = 2;
inline constexpr int32_t kCustom = 45;
inline constexpr int32_t kLast = 53;
}  // namespace cursor_type

// A cursor a page asked for: its type and, for a custom one, the bitmap
// drawn at `image_scale_factor` device pixels per pixel with its hotspot
// in the bitmap's pixels.
struct Cursor {
  int32_t type = cursor_type::kPointer;
  SkBitmap custom_bitmap;
  gfx::Point custom_hotspot;
  float image_scale_factor = 1.0f;
};

}  // namespace ui

#endif  // PLATFORM_UI_BASE_CURSOR_CURSOR_H_
