/*
 * Draws the native look of form controls with cairo, driven by a space-separated attribute on the
 * element that names the control's kind and its state. Each query and the paint entry point parse
 * that attribute afresh into a local struct, so nothing is cached between calls. Painting grows
 * the content box to the border box, then hands it to the painter for the kind. An element without
 * the attribute, or with a kind that has no painter, draws nothing.
 */
#include "platform/blink/renderer/page_control_paint.h"

#include <cairo.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

namespace blink {

namespace {

// Channels run from 0 to 1, as cairo takes them; the constants below divide their 8-bit values by
// 255.
struct Rgb {
  double red = 0;
  double green = 0;
  double blue = 0;
};

// The accent of controls that set none.
constexpr Rgb kAccent = {0x00 / 255.0, 0x75 / 255.0, 0xff / 255.0};
// The outline of unchecked boxes and radios and of the colour swatch.
constexpr Rgb kEdge = {0x76 / 255.0, 0x76 / 255.0, 0x76 / 255.0};
constexpr Rgb kTrack = {0xef / 255.0, 0xef / 255.0, 0xef / 255.0};
constexpr Rgb kTrackEdge = {0xb2 / 255.0, 0xb2 / 255.0, 0xb2 / 255.0};
constexpr Rgb kWhite = {1, 1, 1};
constexpr Rgb kMeterGood = {0x10 / 255.0, 0x7c / 255.0, 0x10 / 255.0};
constexpr Rgb kMeterLow = {0xff / 255.0, 0xb9 / 255.0, 0x00 / 255.0};

// The parsed control attribute.
struct ControlMarks {
  std::string kind;
  bool arrow = false;
  bool checked = false;
  bool indeterminate = false;
  bool disabled = false;
  bool low = false;
  // How far a bar or thumb goes, kept within 0 to 1 by the parser.
  double at = 0;
  // Kept within 0 to 1000 by the parser.
  int rows = 0;
  Rgb accent = kAccent;
  // Tells a parsed swatch from none, since the default `swatch` is black, itself a valid colour.
  bool swatch_set = false;
  Rgb swatch;
};

// Takes only the seven-character `#rrggbb` form. "#0075ff" parses to 0x0075ff, which gives red 0,
// green 117/255 and blue 1. `out` is written only on success, so a caller's default survives a bad
// value.
bool ParseHex(std::string_view text, Rgb* out) {
  if (text.size() != 7 || text[0] != '#') {
    return false;
  }
  const std::string digits(text.substr(1));
  char* end = nullptr;
  const long value = std::strtol(digits.c_str(), &end, 16);
  // `strtol` stops at the first character that is not a hex digit, so stopping short of the end
  // means the text is no colour.
  if (end != digits.c_str() + digits.size()) {
    return false;
  }
  out->red = ((value >> 16) & 255) / 255.0;
  out->green = ((value >> 8) & 255) / 255.0;
  out->blue = (value & 255) / 255.0;
  return true;
}

// The first token is the kind and the rest are flags or `name=value` pairs in any order: "range
// at=0.25 disabled" gives kind "range", `at` 0.25 and `disabled`. Unknown tokens are skipped, and
// a repeated pair overrides the earlier one. False when the attribute is missing or holds nothing
// but spaces.
bool MarksOf(const litehtml::element& element, ControlMarks* marks) {
  const char* attribute = element.get_attr(kLayoutControlAttribute);
  if (!attribute) {
    return false;
  }
  std::string_view rest(attribute);
  bool first = true;
  while (!rest.empty()) {
    const size_t space = rest.find(' ');
    const std::string_view token = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view()
                                           : rest.substr(space + 1);
    // Doubled, leading or trailing spaces make empty tokens, which must not be taken for the kind.
    if (token.empty()) {
      continue;
    }
    if (first) {
      marks->kind = std::string(token);
      first = false;
    } else if (token == "arrow") {
      marks->arrow = true;
    } else if (token == "checked") {
      marks->checked = true;
    } else if (token == "indeterminate") {
      marks->indeterminate = true;
    } else if (token == "disabled") {
      marks->disabled = true;
    } else if (token == "low") {
      marks->low = true;
    } else if (token.starts_with("at=")) {
      const double at =
          std::strtod(std::string(token.substr(3)).c_str(), nullptr);
      // Text that is no number reads as 0, and infinities and NaN become 0 too; 1.7 becomes 1. The
      // finite check comes first because clamping would let NaN through into the geometry.
      marks->at = std::isfinite(at) ? std::clamp(at, 0.0, 1.0) : 0;
    } else if (token.starts_with("rows=")) {
      const long rows =
          std::strtol(std::string(token.substr(5)).c_str(), nullptr, 10);
      // Clamped while still a `long`, so the cast to `int` cannot overflow: 5000 becomes 1000 and
      // -3 becomes 0.
      marks->rows = static_cast<int>(std::clamp(rows, 0L, 1000L));
    } else if (token.starts_with("accent=")) {
      // The result can be ignored: a bad colour leaves the accent as it was, `kAccent` unless an
      // earlier token set it.
      ParseHex(token.substr(7), &marks->accent);
    } else if (token.starts_with("swatch=")) {
      marks->swatch_set = ParseHex(token.substr(7), &marks->swatch);
    }
  }
  return !marks->kind.empty();
}

// A missing `type` counts as "text". The view points into the element's own attribute, so it must
// not outlive it.
std::string_view TypeOf(const litehtml::element& element) {
  const char* type = element.get_attr("type");
  return type ? std::string_view(type) : std::string_view("text");
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // Sizes are compared first because views need not end in a null; the length then bounds
  // `strncasecmp`.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool TypeIsOneOf(std::string_view type,
                 std::initializer_list<std::string_view> types) {
  for (std::string_view one : types) {
    if (EqualsIgnoringCase(type, one)) {
      return true;
    }
  }
  return false;
}

// A disabled control's native parts are drawn faded.
void SetRgb(cairo_t* cr, const Rgb& colour, bool disabled) {
  cairo_set_source_rgba(cr, colour.red, colour.green, colour.blue,
                        disabled ? 0.45 : 1.0);
}

// Adds a closed rounded rectangle to the current path without painting it, so the caller fills or
// strokes it. The radius is held to half the shorter side: a 10 by 4 box asked for 8 gets 2.
void RoundedRect(cairo_t* cr,
                 double x,
                 double y,
                 double width,
                 double height,
                 double radius) {
  radius = std::max(0.0, std::min({radius, width / 2, height / 2}));
  // Keeps cairo from joining the first arc to an earlier current point with a stray line.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + width - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + width - radius, y + height - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + height - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Undoes the padding and border on each side. Content at x 10 and 100 wide, with 4 of padding and
// 1 of border on both sides, gives x 5 and width 110.
litehtml::position BorderBoxOf(const litehtml::element& element,
                               const litehtml::position& content) {
  litehtml::position box = content;
  box.x -= element.padding_left() + element.border_left();
  box.y -= element.padding_top() + element.border_top();
  box.width += element.padding_left() + element.border_left() +
               element.padding_right() + element.border_right();
  box.height += element.padding_top() + element.border_top() +
                element.padding_bottom() + element.border_bottom();
  return box;
}

void PaintCheckbox(cairo_t* cr,
                   const ControlMarks& marks,
                   const litehtml::position& box) {
  // The mark is the largest square that fits, centred: a 20 by 13 box gets a 13 square starting
  // 3.5 in from the left.
  const double size = std::min(box.width, box.height);
  if (size <= 0) {
    return;
  }
  const double x = box.x + (box.width - size) / 2;
  const double y = box.y + (box.height - size) / 2;
  const bool filled = marks.checked || marks.indeterminate;
  // The half-unit inset centres the one-unit outline within the square's edge, so it stays inside
  // the box. A size of 13 gives corners of radius 2.
  RoundedRect(cr, x + 0.5, y + 0.5, size - 1, size - 1, size / 6.5);
  if (filled) {
    SetRgb(cr, marks.accent, marks.disabled);
    cairo_fill(cr);
  } else {
    SetRgb(cr, kWhite, false);
    cairo_fill_preserve(cr);
    SetRgb(cr, kEdge, marks.disabled);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    return;
  }
  SetRgb(cr, kWhite, false);
  // The mark scales with the box, 2 wide at size 13, but never gets thinner than 1.5.
  cairo_set_line_width(cr, std::max(1.5, size / 6.5));
  // Tested before the tick, so a box both checked and indeterminate shows the dash.
  if (marks.indeterminate) {
    cairo_move_to(cr, x + size * 0.25, y + size / 2);
    cairo_line_to(cr, x + size * 0.75, y + size / 2);
  } else {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, x + size * 0.22, y + size * 0.52);
    cairo_line_to(cr, x + size * 0.42, y + size * 0.72);
    cairo_line_to(cr, x + size * 0.78, y + size * 0.3);
  }
  cairo_stroke(cr);
}

void PaintRadio(cairo_t* cr,
                const ControlMarks& marks,
                const litehtml::position& box) {
  const double size = std::min(box.width, box.height);
  if (size <= 0) {
    return;
  }
  const double cx = box.x + box.width / 2.0;
  const double cy = box.y + box.height / 2.0;
  const double radius = size / 2.0 - 0.5;
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
  // The white disc stays opaque when disabled; only the ring and the dot fade.
  SetRgb(cr, kWhite, false);
  cairo_fill_preserve(cr);
  SetRgb(cr, marks.checked ? marks.accent : kEdge, marks.disabled);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  if (marks.checked) {
    // The stroke above cleared the path, so the dot starts a new one. At size 13 the ring's radius
    // is 6 and the dot's 3.3.
    cairo_arc(cr, cx, cy, radius * 0.55, 0, 2 * M_PI);
    SetRgb(cr, marks.accent, marks.disabled);
    cairo_fill(cr);
  }
}

// A bar across the box's middle filled from the left to `at`: a range's
// track, a progress bar or a meter.
void PaintBar(cairo_t* cr,
              const litehtml::position& box,
              double bar_height,
              double at,
              const Rgb& fill,
              bool disabled) {
  if (box.width <= 0 || box.height <= 0) {
    return;
  }
  const double height = std::min<double>(bar_height, box.height);
  const double y = box.y + (box.height - height) / 2;
  const double radius = height / 2;
  RoundedRect(cr, box.x + 0.5, y + 0.5, box.width - 1, height - 1, radius);
  SetRgb(cr, kTrack, disabled);
  cairo_fill_preserve(cr);
  SetRgb(cr, kTrackEdge, disabled);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  if (at <= 0) {
    return;
  }
  // The filled part is the whole rounded bar clipped at `at`, so its left end keeps the track's
  // curve and its right end is cut straight until the bar is full. The save and restore keep this
  // clip from whatever is drawn next, such as a range's thumb.
  cairo_save(cr);
  cairo_rectangle(cr, box.x, y, box.width * at, height);
  cairo_clip(cr);
  RoundedRect(cr, box.x, y, box.width, height, radius);
  SetRgb(cr, fill, disabled);
  cairo_fill(cr);
  cairo_restore(cr);
}

void PaintRange(cairo_t* cr,
                const ControlMarks& marks,
                const litehtml::position& box) {
  if (box.width <= 0 || box.height <= 0) {
    return;
  }
  const double radius = std::min(8.0, std::min(box.width, box.height) / 2.0);
  // The thumb's centre travels between one radius in from either end, so the thumb never leaves
  // the box. For a 100 by 16 box the radius is 8, and `at` 0.5 puts the centre at 8 + 84 * 0.5 =
  // 50.
  const double cx = box.x + radius + (box.width - 2 * radius) * marks.at;
  const double cy = box.y + box.height / 2.0;
  litehtml::position track = box;
  // The track fills up to the thumb's centre rather than to `at`: in that same box, `at` 0 still
  // fills 0.08, hidden beneath the thumb. The thumb is drawn after it to lie on top.
  PaintBar(cr, track, 4, (cx - box.x) / box.width, marks.accent,
           marks.disabled);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
  SetRgb(cr, marks.accent, marks.disabled);
  cairo_fill(cr);
}

// The down arrow at the right of a dropdown, in its text's colour.
void PaintArrow(cairo_t* cr,
                const litehtml::element& element,
                const litehtml::position& box) {
  const litehtml::web_color colour =
      const_cast<litehtml::element&>(element).get_color("color", true,
                                                        litehtml::web_color());
  // The tip sits 6 inside the right border. With the box's right edge at 100 and a border of 1,
  // the arrow spans 85 to 93.
  const double right = box.right() - element.border_right() - 6;
  const double cy = box.y + box.height / 2.0;
  cairo_new_path(cr);
  cairo_move_to(cr, right - 8, cy - 2);
  cairo_line_to(cr, right - 4, cy + 2);
  cairo_line_to(cr, right, cy - 2);
  cairo_set_source_rgba(cr, colour.red / 255.0, colour.green / 255.0,
                        colour.blue / 255.0, colour.alpha / 255.0);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

}  // namespace

bool IsFormControlTag(std::string_view tag) {
  return tag == "input" || tag == "select" || tag == "button" ||
         tag == "progress" || tag == "meter";
}

// 0 stands both for an element that is no list box and for a list box without a usable row count,
// so callers test for more than 0.
int ListBoxRows(const litehtml::element& element) {
  ControlMarks marks;
  return MarksOf(element, &marks) && marks.kind == "listbox" ? marks.rows : 0;
}

ControlContent ControlContentOf(const litehtml::element& element) {
  const std::string_view tag(element.get_tagName());
  // Must come before the tag test, or a `select` shown as a list box would be answered as a
  // dropdown.
  if (ListBoxRows(element) > 0) {
    return {};
  }
  if (tag == "button" || tag == "select") {
    return {true, tag == "select"};
  }
  if (tag != "input") {
    return {};
  }
  const std::string_view type = TypeOf(element);
  if (TypeIsOneOf(type, {"checkbox", "radio", "range", "color", "hidden",
                         "image", "file"})) {
    return {};
  }
  // Every other type lands here, including a missing, empty or unknown one, and so is handled like
  // a text field.
  return {true, true};
}

// True for the kinds whose painter draws the whole control. Dropdowns and colour inputs answer
// false, as only an arrow or a swatch is added to them.
bool PaintsOwnBox(const litehtml::element& element) {
  ControlMarks marks;
  return MarksOf(element, &marks) &&
         (marks.kind == "checkbox" || marks.kind == "radio" ||
          marks.kind == "range" || marks.kind == "progress" ||
          marks.kind == "meter");
}

void PaintFormControl(cairo_t* cr,
                      const litehtml::element& element,
                      const litehtml::position& content_box) {
  ControlMarks marks;
  if (!MarksOf(element, &marks)) {
    return;
  }
  const litehtml::position box = BorderBoxOf(element, content_box);
  // Line widths, caps, joins and colours set by the painters end with the matching restore.
  cairo_save(cr);
  if (marks.kind == "checkbox") {
    PaintCheckbox(cr, marks, box);
  } else if (marks.kind == "radio") {
    PaintRadio(cr, marks, box);
  } else if (marks.kind == "range") {
    PaintRange(cr, marks, box);
  } else if (marks.kind == "progress") {
    // Passing the box's own height makes the bar fill it, unlike a range's thin track.
    PaintBar(cr, box, box.height, marks.at, marks.accent, false);
  } else if (marks.kind == "meter") {
    PaintBar(cr, box, box.height, marks.at, marks.low ? kMeterLow : kMeterGood,
             false);
  } else if (marks.kind == "color" && marks.swatch_set) {
    // The swatch fills the content box, not the border box, so the control's padding stays visible
    // around it.
    if (content_box.width > 0 && content_box.height > 0) {
      cairo_rectangle(cr, content_box.x + 0.5, content_box.y + 0.5,
                      content_box.width - 1, content_box.height - 1);
      SetRgb(cr, marks.swatch, false);
      cairo_fill_preserve(cr);
      SetRgb(cr, kEdge, false);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    }
  } else if (marks.kind == "select" && marks.arrow) {
    PaintArrow(cr, element, box);
  }
  cairo_restore(cr);
}

}  // namespace blink
