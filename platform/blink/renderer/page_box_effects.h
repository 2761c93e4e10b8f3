#ifndef PLATFORM_BLINK_RENDERER_PAGE_BOX_EFFECTS_H_
#define PLATFORM_BLINK_RENDERER_PAGE_BOX_EFFECTS_H_

#include <litehtml.h>

typedef struct _cairo cairo_t;

namespace blink {

// What the layout engine leaves unpainted of a box, painted from its
// style: its outer `box-shadow`s (under the box) and its `outline` (over
// it), around its border box at (x, y) of `cr`.
void PaintBoxShadows(cairo_t* cr, const litehtml::element& box, int x, int y);
// Its inset `box-shadow`s, inside its padding box over its background.
void PaintInsetShadows(cairo_t* cr, const litehtml::element& box, int x, int y);
void PaintOutline(cairo_t* cr, const litehtml::element& box, int x, int y);

// The box's `opacity` (1 when it sets none).
double OpacityOf(const litehtml::element& box);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_BOX_EFFECTS_H_
