#ifndef PLATFORM_BLINK_RENDERER_PAGE_TEXT_OVERFLOW_H_
#define PLATFORM_BLINK_RENDERER_PAGE_TEXT_OVERFLOW_H_

#include <litehtml.h>

namespace blink {

// Where a box with `text-overflow: ellipsis` whose overflow is not visible
// cuts its line of text, and the ellipsis drawn after the cut.
struct TextEllipsis {
  // The paint's x where the shown text ends.
  double cut = 0;
  litehtml::uint_ptr font = 0;
  litehtml::web_color color;
  litehtml::position at;
};

// The ellipsis of `box`'s content painted at (x, y); false when its text
// fits in its content box (or the box asks for none).
bool EllipsisOf(litehtml::element& box, int x, int y, TextEllipsis* out);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_TEXT_OVERFLOW_H_
