#ifndef PLATFORM_BLINK_RENDERER_CANVAS_2D_H_
#define PLATFORM_BLINK_RENDERER_CANVAS_2D_H_

#include <v8-context.h>
#include <v8-local-handle.h>

namespace blink {

// Gives the canvas elements of `context`, a world of a page, a 2D
// context (`getContext('2d')`, `CanvasRenderingContext2D`, `ImageData`,
// `Path2D`) over the raster canvas, and `toDataURL`/`toBlob` as PNG.
// Each canvas keeps its pixels in native memory.
void InstallCanvas2d(v8::Local<v8::Context> context);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_CANVAS_2D_H_
