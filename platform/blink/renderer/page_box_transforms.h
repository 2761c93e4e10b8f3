#ifndef PLATFORM_BLINK_RENDERER_PAGE_BOX_TRANSFORMS_H_
#define PLATFORM_BLINK_RENDERER_PAGE_BOX_TRANSFORMS_H_

#include <cairo.h>
#include <litehtml.h>

namespace blink {

// The matrix a box's `translate`, `rotate`, `scale` and `transform` (in
// that order, about its `transform-origin`) paint it and its content with,
// in the coordinates of its border box at (x, y) of the paint. False when
// the box sets none (or only identities) or is a plain inline box.
bool TransformOf(const litehtml::element& box,
                 int x,
                 int y,
                 cairo_matrix_t* matrix);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_BOX_TRANSFORMS_H_
