/*
 * Works out which text a box cuts short and where its ellipsis goes, for line clamps and for
 * text-overflow. The painter asks LineClampOf for the count when styles are parsed and ClampedLine
 * for the last shown line after layout. At paint time it asks LineEndEllipsisOf when a clamp is in
 * force, and EllipsisOf otherwise. Nothing is drawn or remembered here: the caller clips at the
 * returned cut and draws the ellipsis itself.
 */
#include "platform/blink/renderer/page_text_overflow.h"

#include <litehtml/el_text.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace blink {

namespace {

// The painter draws these same three bytes, so the width measured here matches only while both
// places agree.
constexpr char kEllipsis[] = "\xE2\x80\xA6";

// The pointer is borrowed from the element tree, so a list of these must not outlive a change to
// it.
struct PlacedText {
  litehtml::element* text;
  litehtml::position placement;
};

// The text runs below `element` in tree order, with their places in the
// document.
void TextsBelow(litehtml::element& element, std::vector<PlacedText>* out) {
  for (size_t i = 0; i < element.get_children_count(); ++i) {
    litehtml::element::ptr child = element.get_child(static_cast<int>(i));
    if (!child || child->skip() || !child->is_visible()) {
      continue;
    }
    if (dynamic_cast<litehtml::el_text*>(child.get())) {
      out->push_back({child.get(), child->get_placement()});
    } else {
      TextsBelow(*child, out);
    }
  }
}

// The length of the longest start of `text` (whole UTF-8 characters)
// no wider than `room` in `font`, and its width.
size_t FittingStart(litehtml::document_container* container,
                    const std::string& text,
                    litehtml::uint_ptr font,
                    int room,
                    int* width) {
  size_t fits = 0;
  *width = 0;
  for (size_t end = 1; end <= text.size(); ++end) {
    // An end that would fall inside a multi-byte character is passed over: for the bytes C3 A9 61,
    // only ends 2 and 3 are measured.
    if (end < text.size() &&
        (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
      continue;
    }
    const int w = container->text_width(text.substr(0, end).c_str(), font);
    if (w > room) {
      break;
    }
    fits = end;
    *width = w;
  }
  return fits;
}

// Collects the spans of the lines of `element` (its content box `top`
// below the clamped box's), through its blocks, until `out` holds `most`.
void CollectLines(const litehtml::element& element,
                  int top,
                  size_t most,
                  std::vector<LineSpan>* out) {
  // An element that is not LaidLines adds no lines, and nothing below it is searched.
  const auto* laid = dynamic_cast<const LaidLines*>(&element);
  if (!laid) {
    return;
  }
  for (const litehtml::box::ptr& box : laid->LaidBoxes()) {
    // `out` is shared by the whole recursion, so the limit counts lines across nested blocks.
    if (out->size() >= most) {
      return;
    }
    if (box->get_type() == litehtml::box_line) {
      if (!box->is_empty()) {
        out->push_back({top + box->top(), top + box->bottom()});
      }
      continue;
    }
    litehtml::elements_vector inside;
    box->get_elements(inside);
    for (const litehtml::element::ptr& child : inside) {
      if (child && !child->skip() &&
          child->get_display() != litehtml::display_none) {
        // Adding each block's offset keeps spans relative to the clamped box: a line at 0 to 20 in
        // a block at 40 is stored as 40 to 60.
        CollectLines(*child, top + child->get_position().y, most, out);
      }
    }
  }
}

}  // namespace

int LineClampOf(const litehtml::element& box) {
  const char* orient = box.get_style_property("-webkit-box-orient", false, "");
  if (!orient || std::string_view(orient) != "vertical") {
    return 0;
  }
  // The sheets' library writes the property by its standard name.
  const char* clamp = box.get_style_property("-webkit-line-clamp", false, "");
  if (!clamp || !*clamp) {
    clamp = box.get_style_property("line-clamp", false, "");
  }
  if (!clamp) {
    return 0;
  }
  char* end = nullptr;
  const long lines = std::strtol(clamp, &end, 10);
  // The whole value must be a positive number: "3" gives 3, while "3px", "none", "0" and an empty
  // value give 0, meaning no clamp.
  return end != clamp && *end == 0 && lines > 0 && lines < 100000
             ? static_cast<int>(lines)
             : 0;
}

// Asks for one line more than `count` to learn whether anything is hidden: for 3, a fourth line
// must exist before the third is returned. `count` must be at least 1.
std::optional<LineSpan> ClampedLine(const litehtml::element& box, int count) {
  std::vector<LineSpan> lines;
  CollectLines(box, 0, static_cast<size_t>(count) + 1, &lines);
  if (lines.size() <= static_cast<size_t>(count)) {
    return std::nullopt;
  }
  return lines[count - 1];
}

bool LineEndEllipsisOf(litehtml::element& box,
                       int x,
                       int y,
                       const LineSpan& line,
                       TextEllipsis* out) {
  std::vector<PlacedText> texts;
  TextsBelow(box, &texts);
  const litehtml::position& pos = box.get_position();
  const litehtml::position origin = box.get_placement();
  // The line's last run: the one reaching furthest right within it.
  const PlacedText* last = nullptr;
  for (const PlacedText& run : texts) {
    std::string words;
    run.text->get_text(words);
    // Blank runs are passed over so that the ellipsis follows words, not trailing space.
    if (words.find_first_not_of(" \t\n") == std::string::npos) {
      continue;
    }
    // A run is matched by its middle, so one slightly taller than its line still belongs to it.
    const int middle = run.placement.y + run.placement.height / 2 - origin.y;
    if (middle >= line.top && middle < line.bottom &&
        (!last || run.placement.right() >= last->placement.right())) {
      last = &run;
    }
  }
  if (!last) {
    return false;
  }
  litehtml::document_container* container = box.get_document()->container();
  litehtml::uint_ptr font = last->text->get_font();
  const int ellipsis = container->text_width(kEllipsis, font);
  const int right = x + pos.x + pos.width;
  const int left = x + pos.x + last->placement.x - origin.x;
  out->cut = left + last->placement.width;
  // The run is shortened only if the ellipsis does not fit after it. With right 200, ellipsis 12
  // and a run from 150 to 210, 38 pixels remain for text.
  if (out->cut + ellipsis > right) {
    std::string text;
    last->text->get_text(text);
    int width = 0;
    const int room = right - ellipsis - left;
    if (room > 0) {
      FittingStart(container, text, font, room, &width);
    }
    out->cut = room > 0 ? left + width : std::max(x + pos.x, right - ellipsis);
  }
  out->font = font;
  out->color =
      last->text->get_color("color", true, litehtml::web_color(0, 0, 0));
  out->at = last->placement;
  out->at.x = static_cast<int>(out->cut);
  out->at.y = y + pos.y + last->placement.y - origin.y;
  out->at.width = ellipsis;
  return true;
}

bool EllipsisOf(litehtml::element& box, int x, int y, TextEllipsis* out) {
  const char* overflow = box.get_style_property("text-overflow", false, "");
  if (!overflow || std::string(overflow) != "ellipsis") {
    return false;
  }
  std::vector<PlacedText> texts;
  TextsBelow(box, &texts);
  const litehtml::position& pos = box.get_position();
  const litehtml::position origin = box.get_placement();
  const int right = x + pos.x + pos.width;
  // Paint coordinates of a run.
  auto left_of = [&](const PlacedText& run) {
    return x + pos.x + run.placement.x - origin.x;
  };
  size_t crossing = texts.size();
  for (size_t i = 0; i < texts.size(); ++i) {
    // The first run in tree order to pass the content's right edge decides the cut; one ending
    // exactly on the edge does not count.
    if (left_of(texts[i]) + texts[i].placement.width > right) {
      crossing = i;
      break;
    }
  }
  if (crossing == texts.size()) {
    return false;
  }
  litehtml::document_container* container = box.get_document()->container();
  const PlacedText& run = texts[crossing];
  litehtml::uint_ptr font = run.text->get_font();
  const int ellipsis = container->text_width(kEllipsis, font);
  const int room = right - ellipsis - left_of(run);
  int width = 0;
  std::string text;
  run.text->get_text(text);
  // With right 300, ellipsis 10 and a run starting at 295, room is -5 and the cut falls at 290,
  // though never left of the content box.
  if (room > 0) {
    FittingStart(container, text, font, room, &width);
  }
  // A run that does not start within the room leaves the cut where the
  // runs before it end.
  out->cut =
      room > 0 ? left_of(run) + width : std::max(x + pos.x, right - ellipsis);
  out->font = font;
  out->color = run.text->get_color("color", true, litehtml::web_color(0, 0, 0));
  out->at = run.placement;
  out->at.x = static_cast<int>(out->cut);
  // Placements are in document coordinates; subtracting the box's own and adding its paint
  // position converts them.
  out->at.y = y + pos.y + run.placement.y - origin.y;
  out->at.width = ellipsis;
  return true;
}

}  // namespace blink
