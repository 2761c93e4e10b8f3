#ifndef PLATFORM_SKIA_PLATFORM_CANVAS_H_
#define PLATFORM_SKIA_PLATFORM_CANVAS_H_

#include <memory>

#include "platform/skia/sk_canvas.h"

namespace skia {

enum OnFailureType { CRASH_ON_FAILURE, RETURN_NULL_ON_FAILURE };

// A canvas of `width` x `height` 32-bit pixels drawn straight into the
// shared memory behind the descriptor `shared_section`, which the canvas
// maps for its life (the descriptor itself stays the caller's). A section
// too small for the pixels, one that does not map, or an empty size: null
// with RETURN_NULL_ON_FAILURE, else the process stops.
std::unique_ptr<SkCanvas> CreatePlatformCanvasWithSharedSection(
    int width,
    int height,
    bool is_opaque,
    int shared_section,
    OnFailureType failure_type);

}  // namespace skia

#endif  // PLATFORM_SKIA_PLATFORM_CANVAS_H_
