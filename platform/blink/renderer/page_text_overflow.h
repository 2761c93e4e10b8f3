#ifndef PLATFORM_BLINK_RENDERER_PAGE_TEXT_OVERFLOW_H_
#define PLATFORM_BLINK_RENDERER_PAGE_TEXT_OVERFLOW_H_

#include <litehtml.h>

#include <optional>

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

// A box that answers the line and block boxes it last laid out.
class LaidLines {
 public:
  virtual const litehtml::box::vector& LaidBoxes() const = 0;

 protected:
  ~LaidLines() = default;
};

// The lines a box shows at most (`-webkit-line-clamp` in the vertical
// flexible box of old), or 0 for no limit.
int LineClampOf(const litehtml::element& box);

// A line of a box: its top and bottom from the top of the box's content
// box.
struct LineSpan {
  int top = 0;
  int bottom = 0;
};

// The `count`th line of `box` (a LaidLines), counted through the blocks
// in it; nullopt when it has no more lines than `count`.
std::optional<LineSpan> ClampedLine(const litehtml::element& box, int count);

// The ellipsis ending `line` of `box`'s content painted at (x, y): after
// the line's text where the box has room for it, else over the text's end.
// False when the line holds no text.
bool LineEndEllipsisOf(litehtml::element& box,
                       int x,
                       int y,
                       const LineSpan& line,
                       TextEllipsis* out);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_TEXT_OVERFLOW_H_
