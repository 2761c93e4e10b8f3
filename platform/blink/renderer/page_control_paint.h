#ifndef PLATFORM_BLINK_RENDERER_PAGE_CONTROL_PAINT_H_
#define PLATFORM_BLINK_RENDERER_PAGE_CONTROL_PAINT_H_

#include <litehtml.h>

#include <algorithm>
#include <string_view>

typedef struct _cairo cairo_t;

namespace blink {

// The attribute of a form control in the markup laid out whose native look
// the paint draws: "<kind> [arrow] [checked] [indeterminate] [disabled]
// [at=<0..1>] [low] [accent=#rrggbb] [swatch=#rrggbb]".
inline constexpr char kLayoutControlAttribute[] = "vireo-control";

// Whether the element with `tag` gets a control's layout and paint.
bool IsFormControlTag(std::string_view tag);

// How a control's content sits in its box: a field holds at least one line
// and, like a button, shows its content centred vertically.
struct ControlContent {
  bool centred = false;
  bool one_line = false;
};
ControlContent ControlContentOf(const litehtml::element& element);

// The rows a list box (a select showing its options) is tall; 0 for
// other elements.
int ListBoxRows(const litehtml::element& element);

// Whether the control's native look replaces its own box's background and
// borders (checkboxes, radios, ranges, progress bars and meters).
bool PaintsOwnBox(const litehtml::element& element);

// Draws the native parts of the control `element` whose content box is at
// (x, y) of `cr`: the tick, the dot, the track, the bar, the arrow or the
// colour well.
void PaintFormControl(cairo_t* cr,
                      const litehtml::element& element,
                      const litehtml::position& content_box);

// A form control of the layout: its content centred in a taller box, at
// least a line tall where it is a field, and its native parts painted.
template <class Base>
class FormControl : public Base {
 public:
  using Base::Base;

  int render(int x, int y, int max_width, bool second_pass) override {
    const int rows = ListBoxRows(*this);
    if (rows > 0 && this->m_css_height.is_predefined()) {
      return RenderListBox(x, y, max_width, second_pass, rows);
    }
    const int width = Base::render(x, y, max_width, second_pass);
    const ControlContent content = ControlContentOf(*this);
    const int line = content.one_line ? this->line_height() : 0;
    if (this->m_css_height.is_predefined()) {
      this->m_pos.height = std::max(this->m_pos.height, line);
      return width;
    }
    // The content's height (the box around it takes a border box's
    // padding and borders off before this runs).
    const int height = this->m_pos.height;
    const litehtml::css_length css_height = this->m_css_height;
    const litehtml::css_length css_top = this->m_css_padding.top;
    const int given = this->m_pos.height;
    int shift = 0;
    const bool measured = content.centred && !this->m_children.empty();
    if (measured) {
      // The content's own height, laid out with no height given; it moves
      // down (or up, into the top padding) by half the room left.
      this->m_css_height.predef(0);
      Base::render(x, y, max_width, second_pass);
      this->m_css_height = css_height;
      const int natural = std::max(this->m_pos.height, line);
      shift = std::max((height - natural) / 2, -this->m_padding.top);
    }
    if (!measured && height == given) {
      return width;
    }
    // The top padding grows by the shift and the content shrinks by it, so
    // the border box stays.
    this->m_css_padding.top.set_value(
        static_cast<float>(this->m_padding.top + shift),
        litehtml::css_units_px);
    this->m_css_height.set_value(static_cast<float>(height - shift),
                                 litehtml::css_units_px);
    const int laid = Base::render(x, y, max_width, second_pass);
    this->m_css_height = css_height;
    this->m_css_padding.top = css_top;
    return laid;
  }

  void draw(litehtml::uint_ptr hdc,
            int x,
            int y,
            const litehtml::position* clip) override {
    if (!PaintsOwnBox(*this)) {
      Base::draw(hdc, x, y, clip);
    }
    if (this->m_visibility != litehtml::visibility_visible) {
      return;
    }
    litehtml::position box = this->m_pos;
    box.x += x;
    box.y += y;
    PaintFormControl(reinterpret_cast<cairo_t*>(hdc), *this, box);
  }

 private:
  // A list box whose height is not given is as tall as `rows` of its
  // first row (a line when it has none); the rest scroll.
  int RenderListBox(int x, int y, int max_width, bool second_pass, int rows) {
    const int width = Base::render(x, y, max_width, second_pass);
    const litehtml::element* first = FirstOption(*this);
    const int row = first ? first->height() : this->line_height();
    if (row <= 0) {
      return width;
    }
    const litehtml::css_length css_height = this->m_css_height;
    int height = row * rows;
    if (this->m_box_sizing == litehtml::box_sizing_border_box) {
      height += this->m_padding.height() + this->m_borders.height();
    }
    this->m_css_height.set_value(static_cast<float>(height),
                                 litehtml::css_units_px);
    const int laid = Base::render(x, y, max_width, second_pass);
    this->m_css_height = css_height;
    return laid;
  }

  static const litehtml::element* FirstOption(const litehtml::element& box) {
    const int count = static_cast<int>(box.get_children_count());
    for (int i = 0; i < count; ++i) {
      const litehtml::element::ptr child = box.get_child(i);
      const std::string_view tag(child->get_tagName());
      if (tag == "option" && child->is_visible()) {
        return child.get();
      }
      if (tag == "optgroup") {
        if (const litehtml::element* inner = FirstOption(*child)) {
          return inner;
        }
      }
    }
    return nullptr;
  }
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_CONTROL_PAINT_H_
