#ifndef PLATFORM_BLINK_RENDERER_CANVAS_2D_NATIVES_H_
#define PLATFORM_BLINK_RENDERER_CANVAS_2D_NATIVES_H_

#include <vector>

#include "platform/blink/renderer/page_script_class.h"

namespace blink {

// The native functions the page's 2D canvas script calls: a surface per
// canvas, paths drawn and clipped, text, pixels read and written, PNG.
std::vector<NativeMethod> Canvas2dNatives();

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_CANVAS_2D_NATIVES_H_
