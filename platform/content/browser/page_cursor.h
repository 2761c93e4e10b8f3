#ifndef PLATFORM_CONTENT_BROWSER_PAGE_CURSOR_H_
#define PLATFORM_CONTENT_BROWSER_PAGE_CURSOR_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/base/cursor/cursor.h"

namespace content {

class RenderFrameHost;

// The cursor a frame's report asks for (`FrameDocumentEvent::kCursor`):
// none when a custom cursor's pixels do not match its size, its size is
// past what a cursor may have, or its hotspot lies outside it.
std::optional<ui::Cursor> CursorFromReport(
    uint32_t value,
    const std::string& pixels,
    const std::vector<std::string>& items);

// Hands a frame's cursor report to its contents.
void TakePageCursor(RenderFrameHost* frame,
                    uint32_t value,
                    const std::string& pixels,
                    const std::vector<std::string>& items);

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_PAGE_CURSOR_H_
