#ifndef PLATFORM_BLINK_RENDERER_CANVAS_2D_H_
#define PLATFORM_BLINK_RENDERER_CANVAS_2D_H_

#include <v8-context.h>
#include <v8-local-handle.h>

namespace blink {

// Gives the canvas elements of `context`, a world of a page, a 2D
// context (`getContext('2d')`, `CanvasRenderingContext2D` with gradients,
// patterns, shadows, dashes, composition and images, `ImageData`,
// `Path2D`, `ImageBitmap` and `createImageBitmap`, `OffscreenCanvas`),
// and `toDataURL`/`toBlob` as PNG, refused once another origin's pixels
// were drawn in. Each canvas keeps its pixels in native memory; the page
// shows them in the canvas's box.
void InstallCanvas2d(v8::Local<v8::Context> context);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_CANVAS_2D_H_
