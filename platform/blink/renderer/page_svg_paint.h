#ifndef PLATFORM_BLINK_RENDERER_PAGE_SVG_PAINT_H_
#define PLATFORM_BLINK_RENDERER_PAGE_SVG_PAINT_H_

#include <litehtml.h>
#include <v8-function-callback.h>

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/skia/sk_bitmap.h"

typedef struct _cairo cairo_t;

namespace blink {

// The attribute of an outermost svg element in painted markup that carries
// its drawing: a standalone SVG document of its subtree with the page's
// computed paint inlined.
inline constexpr char kLayoutDrawingAttribute[] = "vireo-drawing";
// The attribute of a scrolled container in painted markup: "x,y", its
// scroll offsets in CSS pixels.
inline constexpr char kLayoutScrollAttribute[] = "vireo-scroll";

// Draws whatever text the layout queued on `cr` before other paint goes
// over it.
using FlushPaint = std::function<void(cairo_t*)>;

// The element the layout makes for `tag` when paint needs one of its own:
// a drawing for svg, boxes that clip (and scroll) their content for the
// plain block and inline tags; null to let the layout make its own.
std::shared_ptr<litehtml::element> NewPaintedElement(
    const char* tag,
    const std::shared_ptr<litehtml::document>& document,
    FlushPaint flush);

// Whether `element`'s content is painted scrolled: its children's spans
// in the document are not where they show.
bool IsScrolledElement(const litehtml::element& element);

// Draws the SVG document `drawing` into the box (x, y, width, height) of
// `cr`, clipped to it. False when it does not parse. Nothing it names is
// loaded: only data: images show.
bool DrawSvgDrawing(cairo_t* cr,
                    const std::string& drawing,
                    double x,
                    double y,
                    double width,
                    double height);

// An SVG document's pixels as an image shows them: at its intrinsic size
// (its width and height, else its viewBox's, else 300 x 150), nothing it
// names loaded. Empty for bytes that are no SVG document.
SkBitmap RasterizeSvgImage(std::span<const uint8_t> bytes);

// (drawing) -> whether the SVG document `drawing` paints its pixel at
// (0, 0) (at least half covered); the document's own tests of shapes by
// their outline.
void DrawingCoversOrigin(const v8::FunctionCallbackInfo<v8::Value>& info);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_SVG_PAINT_H_
