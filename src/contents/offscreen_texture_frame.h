#ifndef SRC_CONTENTS_OFFSCREEN_TEXTURE_FRAME_H_
#define SRC_CONTENTS_OFFSCREEN_TEXTURE_FRAME_H_

#include <array>
#include <cstdint>
#include <memory>

#include "platform/ui/gfx/geometry/rect.h"
#include "platform/ui/gfx/geometry/size.h"

namespace vireo {

// Holds a texture of the offscreen renderer for a script; deleting it gives
// the texture back to its producer. Any thread.
class OffscreenTextureReleaseHolder {
 public:
  virtual ~OffscreenTextureReleaseHolder() = default;
};

// One frame the offscreen renderer hands to scripts as a shared texture.
struct OffscreenTextureFrame {
  // The engine's media pixel formats of textures.
  static constexpr int32_t kPixelFormatBgra = 10;
  static constexpr int32_t kPixelFormatRgba = 27;
  // Which widget drew the frame.
  static constexpr int32_t kWidgetFrame = 0;
  static constexpr int32_t kWidgetPopup = 1;

  int32_t pixel_format = kPixelFormatBgra;
  gfx::Size coded_size;
  gfx::Rect visible_rect;
  gfx::Rect content_rect;
  int64_t timestamp = 0;
  int32_t widget_type = kWidgetFrame;
  gfx::Rect capture_update_rect;
  gfx::Rect region_capture_rect;
  gfx::Size source_size;
  int64_t frame_count = 0;
  std::array<uint8_t, 8> shared_texture_handle = {};
  std::unique_ptr<OffscreenTextureReleaseHolder> release_holder;
};

}  // namespace vireo

#endif  // SRC_CONTENTS_OFFSCREEN_TEXTURE_FRAME_H_
