#ifndef PLATFORM_BLINK_RENDERER_CANVAS_2D_NATIVES_H_
#define PLATFORM_BLINK_RENDERER_CANVAS_2D_NATIVES_H_

#include <string>
#include <vector>

#include "platform/blink/renderer/page_script_class.h"
#include "platform/skia/sk_bitmap.h"

namespace blink {

class PageDocument;

// The source a canvas element carries in the layout markup: the prefix
// and the element's layout index.
inline constexpr char kLayoutCanvasSourcePrefix[] = "vireo-canvas:";

// The native functions the page's 2D canvas script calls: a surface per
// canvas or bitmap, shapes and text filled and stroked with colours,
// gradients and patterns under the drawing state (lines, dashes,
// composition, alpha, shadows), images drawn, clips, hit tests, pixels
// read and written, PNG.
std::vector<NativeMethod> Canvas2dNatives();

// The pixels of the canvas element `src` (a layout source as above) names
// in `document`'s last layout markup; null when it has no 2D context.
const SkBitmap* CanvasBitmapForLayout(PageDocument* document,
                                      const std::string& src);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_CANVAS_2D_NATIVES_H_
