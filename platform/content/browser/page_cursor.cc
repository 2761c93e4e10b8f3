/*
 * Turns a frame's cursor report into a cursor and passes it to the frame's web contents. Built-in
 * types pass straight through, while a custom cursor is built from raw pixels and a list of
 * decimal strings. A report that fails a check is dropped, which leaves the contents' cursor as it
 * was.
 */
#include "platform/content/browser/page_cursor.h"

#include <cstring>

#include "platform/base/strings/string_number_conversions.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/skia/sk_bitmap.h"

namespace content {

namespace {

// The largest side of a custom cursor's bitmap, and the most image pixels
// it may draw per device pixel.
constexpr int kMaxCursorSide = 1024;
constexpr double kMaxCursorScale = 16;

}  // namespace

std::optional<ui::Cursor> CursorFromReport(
    uint32_t value,
    const std::string& pixels,
    const std::vector<std::string>& items) {
  ui::Cursor cursor;
  cursor.type = static_cast<int32_t>(value);
  // The pixels and items are read for custom cursors alone.
  if (cursor.type != ui::cursor_type::kCustom) {
    return cursor;
  }
  int width = 0, height = 0, x = 0, y = 0;
  // The scale is optional: 1 without it.
  double scale = 1;
  // The items are width, height, hotspot x, hotspot y and an optional scale. A 32 by 32 cursor
  // needs 4 * 32 * 32 = 4096 bytes. The sides are bounded before the product is formed, so it
  // stays within 4 * 1024 * 1024. Writing !(scale > 0) also turns away a NaN.
  if ((items.size() != 4 && items.size() != 5) ||
      (items.size() == 5 && (!base::StringToDouble(items[4], &scale) ||
                             !(scale > 0) || scale > kMaxCursorScale)) ||
      !base::StringToInt(items[0], &width) ||
      !base::StringToInt(items[1], &height) ||
      !base::StringToInt(items[2], &x) || !base::StringToInt(items[3], &y) ||
      width <= 0 || height <= 0 || width > kMaxCursorSide ||
      height > kMaxCursorSide || x < 0 || y < 0 || x >= width || y >= height ||
      pixels.size() != size_t{4} * width * height ||
      !cursor.custom_bitmap.tryAllocN32Pixels(width, height)) {
    return std::nullopt;
  }
  for (int row = 0; row < height; ++row) {
    std::memcpy(cursor.custom_bitmap.getAddr32(0, row),
                pixels.data() + size_t{4} * width * row, size_t{4} * width);
  }
  cursor.custom_hotspot = gfx::Point(x, y);
  cursor.image_scale_factor = static_cast<float>(scale);
  return cursor;
}

void TakePageCursor(RenderFrameHost* frame,
                    uint32_t value,
                    const std::string& pixels,
                    const std::vector<std::string>& items) {
  WebContents* contents = WebContents::FromRenderFrameHost(frame);
  if (!contents) {
    return;
  }
  if (std::optional<ui::Cursor> cursor =
          CursorFromReport(value, pixels, items)) {
    contents->OnCursorChanged(*cursor);
  }
}

}  // namespace content
