/*
 * Lays out the items of flex and grid containers, shares out table column widths, and mirrors
 * lines and cells for right-to-left text. LayContainerItems hands a container to LayFlex or
 * LayGrid. Both read styles as text through Property, render items to measure them, settle the
 * sizes, render again at those sizes, and write positions last, because each render is asked for
 * at 0, 0. All sizes passed around are whole pixels, and "outer" means the margin box with auto
 * margins counted as 0. The one state shared between calls is the per-thread counter
 * narrowest_measures, which tells nested flex layouts that an ancestor is being measured at its
 * narrowest.
 */
#include "platform/blink/renderer/page_box_layout.h"

#include <litehtml/el_div.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/strings/string_util.h"
#include "platform/blink/renderer/page_css_math.h"
#include "platform/blink/renderer/page_style_text.h"

namespace blink {

namespace {

using litehtml::element;

// Returns the box's own value in lower case and trimmed, so callers can compare it with plain
// keywords; an unset property comes back as the empty string. " 10PX !important" becomes "10px".
std::string Property(const element& el, const char* name) {
  // The false keeps an unset property from being looked up on the parent: gaps, flex factors and
  // the like belong to one box.
  const char* value = el.get_style_property(name, false, "");
  std::string text = value ? value : "";
  for (char& c : text) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // Trim; "!important" is the cascade's business, not ours.
  const size_t important = text.find("!important");
  if (important != std::string::npos) {
    text.erase(important);
  }
  // Trimming comes after the cut above, which leaves the space that stood before "!important".
  while (!text.empty() &&
         std::isspace(static_cast<unsigned char>(text.back()))) {
    text.pop_back();
  }
  size_t start = 0;
  while (start < text.size() &&
         std::isspace(static_cast<unsigned char>(text[start]))) {
    ++start;
  }
  return text.substr(start);
}

// A length in pixels, percentages of `base`; nullopt for keywords and
// what does not parse.
std::optional<int> Length(const element& el,
                          const std::string& text,
                          int base) {
  // The keywords come from different properties: "normal" from gaps, "content" from flex-basis,
  // "none" from max-width. The empty string is an unset property, so callers can pass Property's
  // result straight in.
  if (text.empty() || text == "auto" || text == "normal" || text == "content" ||
      text == "none") {
    return std::nullopt;
  }
  // Has to come before the first-character test below, which would turn away a function name
  // because it starts with a letter.
  if (IsMathLength(text)) {
    const std::optional<float> px =
        EvaluateMathLength(text, MathBasesOf(el, static_cast<float>(base)));
    if (!px) {
      return std::nullopt;
    }
    return static_cast<int>(std::lround(*px));
  }
  const char c = text[0];
  // Turns away words that are not lengths, such as "min-content", before the engine's parser sees
  // them. A number with an unfamiliar unit still passes, so Tracks tests for "fr" before it calls
  // here.
  if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' ||
        c == '+')) {
    return std::nullopt;
  }
  litehtml::css_length length;
  length.fromString(text, "");
  if (length.is_predefined()) {
    return std::nullopt;
  }
  return el.get_document()->cvt_units(length, el.get_font_size(), base);
}

// True when the whole text is one number without a unit: "1.5" passes, "10px" stops at the p and
// fails. FlexFactors uses this to tell a grow or shrink factor from a basis.
bool IsNumber(const std::string& text) {
  if (text.empty()) {
    return false;
  }
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return end && *end == '\0';
}

// The in-flow children a container lays out as its items.
std::vector<element::ptr> ItemsOf(element& container) {
  std::vector<element::ptr> items;
  for (size_t i = 0; i < container.get_children_count(); ++i) {
    element::ptr child = container.get_child(static_cast<int>(i));
    // White space and comments between tags are children too; counted as items they would each add
    // a gap.
    if (!child || child->get_display() == litehtml::display_none ||
        child->is_white_space() || child->is_comment()) {
      continue;
    }
    // Boxes taken out of the flow get no track, no share of free room and no gap.
    const litehtml::element_position position = child->get_element_position();
    if (position == litehtml::element_position_absolute ||
        position == litehtml::element_position_fixed) {
      continue;
    }
    items.push_back(child);
  }
  // The sort must be stable: items with equal `order` keep document order. An unset order reads as
  // 0, so orders 2, unset, -1, unset come out as -1, unset, unset, 2.
  std::stable_sort(items.begin(), items.end(),
                   [](const element::ptr& a, const element::ptr& b) {
                     return std::atoi(Property(*a, "order").c_str()) <
                            std::atoi(Property(*b, "order").c_str());
                   });
  return items;
}

// Lays `item` out with its margin box `outer` wide (and its border box
// `height` tall); returns its preferred width.
int RenderItem(const element::ptr& item,
               int outer,
               std::optional<int> height = std::nullopt) {
  // Only a SizedItem can be given a height; any other element is rendered by width alone and
  // `height` is dropped.
  if (auto* sized = dynamic_cast<SizedItem*>(item.get())) {
    return sized->RenderSized(0, 0, outer, height);
  }
  return item->render(0, 0, outer);
}

// The widest the item's content takes unconstrained, margins included.
int PreferredWidth(const element::ptr& item, int available) {
  // This is a real layout and leaves the item laid out in `available`. A caller that wants the
  // item at its preferred width has to render it again with the result.
  const int preferred = item->render(0, 0, available);
  return std::min(preferred, available);
}

// An item's margins as a flex or grid item uses them: auto ones are 0
// (the free room they take is placed by the container).
struct UsedMargins {
  int left, right, top, bottom;
};

// The style text decides whether a margin is auto, because by now the engine may have turned an
// auto margin into pixels to centre the box, and a container must not count that room twice.
UsedMargins MarginsOf(const element::ptr& item) {
  auto used = [&](const char* name, int computed) {
    return Property(*item, name) == "auto" ? 0 : computed;
  };
  return {used("margin-left", item->margin_left()),
          used("margin-right", item->margin_right()),
          used("margin-top", item->margin_top()),
          used("margin-bottom", item->margin_bottom())};
}

int OuterWidth(const element::ptr& item) {
  // width() counts the margins the engine computed, so those are taken off and the used ones put
  // on. A box 200 wide that the engine centred with 50 on each side reports 300 and gives 200
  // here.
  const UsedMargins margins = MarginsOf(item);
  return item->width() - item->margin_left() - item->margin_right() +
         margins.left + margins.right;
}

int OuterHeight(const element::ptr& item) {
  const UsedMargins margins = MarginsOf(item);
  return item->height() - item->margin_top() - item->margin_bottom() +
         margins.top + margins.bottom;
}

// Puts the item's margin box (with its used margins) at (left, top).
void MoveTo(const element::ptr& item, int left, int top) {
  // get_position() is the content box, so the used margin, border and padding are added on the way
  // in: left 10 with margin 5, border 1 and padding 4 puts the content at x 20. Rendering the item
  // afterwards would undo this.
  const UsedMargins margins = MarginsOf(item);
  litehtml::position& pos = item->get_position();
  pos.x = left + margins.left + item->border_left() + item->padding_left();
  pos.y = top + margins.top + item->border_top() + item->padding_top();
}

// Sets the margin box height of an item whose content stays where it is.
void StretchTo(const element::ptr& item, int outer_height) {
  const UsedMargins margins = MarginsOf(item);
  // The content height is what remains of the outer height: 100 with margins of 5, padding of 10
  // and borders of 1 on each side leaves 68.
  const int content = outer_height - margins.top - margins.bottom -
                      item->padding_top() - item->padding_bottom() -
                      item->border_top() - item->border_bottom();
  // Stretching only grows. An item already taller than its line keeps its height and sticks out.
  if (content > item->get_position().height) {
    item->get_position().height = content;
  }
}

// Goes by the style text, not by the laid out size, so a percentage height counts as set and the
// item is not stretched.
bool HasAutoHeight(const element& item) {
  const std::string height = Property(item, "height");
  return height.empty() || height == "auto";
}

// Splits the two ways to lay an item out: with a width of its own it goes through render() and the
// engine applies that width; otherwise RenderItem imposes the one the container chose.
bool HasAutoWidth(const element& item) {
  const std::string width = Property(item, "width");
  return width.empty() || width == "auto";
}

// Shared by both axes. Place treats kStretch and kBaseline as kStart; the callers do the
// stretching and the baseline shift themselves.
enum class Align { kStart, kEnd, kCenter, kStretch, kBaseline };

// Anything not listed gives `fallback`, so a misspelt or unsupported word acts as if the property
// were unset.
Align AlignOf(const std::string& text, Align fallback) {
  if (text == "flex-start" || text == "start" || text == "self-start" ||
      text == "left") {
    return Align::kStart;
  }
  if (text == "flex-end" || text == "end" || text == "self-end" ||
      text == "right") {
    return Align::kEnd;
  }
  if (text == "center") {
    return Align::kCenter;
  }
  if (text == "stretch") {
    return Align::kStretch;
  }
  if (text == "baseline" || text == "first baseline" ||
      text == "last baseline") {
    return Align::kBaseline;
  }
  return fallback;
}

// The container's alignment serves both for an unset align-self and as the fallback for one
// AlignOf does not know.
Align SelfAlign(const element& item, Align container) {
  const std::string self = Property(item, "align-self");
  if (self.empty() || self == "auto" || self == "normal") {
    return container;
  }
  return AlignOf(self, container);
}

// The offset of something `size` long inside `room`. It may be negative: 140 centred in 100 gives
// -20, which sticks out on both sides alike, and aligned to the end gives -40.
int Place(Align align, int room, int size) {
  switch (align) {
    case Align::kEnd:
      return room - size;
    case Align::kCenter:
      return (room - size) / 2;
    default:
      return 0;
  }
}

// Main-axis offsets from the main start of `count` items taking `used` of
// `room` (gaps included), by justify-content: the first offset and what
// goes between. `reversed`: the main start is the end of the writing
// direction (`start` and `end` name that direction's); `from_right`: it is
// the right (`left` and `right` name physical sides).
std::pair<double, double> Distribute(const std::string& justify,
                                     int room,
                                     int used,
                                     size_t count,
                                     bool reversed,
                                     bool from_right) {
  // May be negative when the items overflow. center, the ends and the physical sides use it as it
  // is; the space-* values below do not.
  const double free = room - used;
  if (justify == "center") {
    return {free / 2, 0};
  }
  if (justify == "flex-end") {
    return {free, 0};
  }
  // Offsets are measured from the main start, so in a reversed container "start" lies at the far
  // end and gets all the free room, while "end" gets 0.
  if (justify == "start" || justify == "end") {
    return {(justify == "end") != reversed ? free : 0, 0};
  }
  // The same exchange by physical side: with the main start on the right, "right" is offset 0 and
  // "left" is the whole free room.
  if (justify == "left" || justify == "right") {
    return {(justify == "right") != from_right ? free : 0, 0};
  }
  // Overflowing items stay packed from the main start instead of being given negative gaps, and
  // the divisions by `count` below never see 0.
  if (free <= 0 || count == 0) {
    return {0, 0};
  }
  // With room 300, three items and used 240 there are 60 free: space-between puts 30 between
  // items, space-around 10 before the first and 20 between, space-evenly 15 in each of the four
  // places.
  if (justify == "space-between") {
    return {0, count > 1 ? free / (count - 1) : 0};
  }
  if (justify == "space-around") {
    return {free / count / 2, free / count};
  }
  if (justify == "space-evenly") {
    return {free / (count + 1), free / (count + 1)};
  }
  // flex-start, normal, stretch and unknown words all pack the items at the main start.
  return {0, 0};
}

// The longhands win over the shorthands and the plain names over the grid- ones. A percentage row
// gap is taken of `height` and a column gap of `width`; keywords give 0 and negative gaps are
// raised to 0.
void Gaps(const element& container,
          int width,
          int height,
          int* row,
          int* column) {
  std::vector<std::string> gap =
      SplitOutsideParentheses(Property(container, "gap"), " /", "/");
  if (gap.empty()) {
    gap = SplitOutsideParentheses(Property(container, "grid-gap"), " /", "/");
  }
  std::string row_gap = Property(container, "row-gap");
  std::string column_gap = Property(container, "column-gap");
  if (row_gap.empty()) {
    row_gap = Property(container, "grid-row-gap");
  }
  if (column_gap.empty()) {
    column_gap = Property(container, "grid-column-gap");
  }
  // The shorthand lists the row gap first: "10px 20px" means 10 between rows and 20 between
  // columns, and a single value serves both.
  if (row_gap.empty() && !gap.empty()) {
    row_gap = gap[0];
  }
  if (column_gap.empty() && !gap.empty()) {
    column_gap = gap.size() > 1 ? gap[1] : gap[0];
  }
  *row = std::max(0, Length(container, row_gap, height).value_or(0));
  *column = std::max(0, Length(container, column_gap, width).value_or(0));
}

// The working record of one item while LayFlex runs. "Main" is the width in a row and the height
// in a column. Sizes are outer ones, so that they add up against the container's room without
// further sums.
struct FlexItem {
  element::ptr el;
  double grow = 0;
  double shrink = 1;
  int base = 0;         // the outer hypothetical main size
  int inner_extra = 0;  // margins, padding and borders along the main axis
  double size = 0;      // the outer main size once flexed
  // Both limits include inner_extra, like base, so the three compare directly. An unset max_outer
  // means no limit.
  int min_outer = 0;
  std::optional<int> max_outer;
  // Auto margins at the main start and end. They count as 0 in the sizes and take equal shares of
  // the free room when positions are set.
  bool auto_start = false;
  bool auto_end = false;
  // The outer size across the main axis, known only after the item has been laid out at a main
  // size.
  int cross = 0;
  int baseline_shift = 0;  // below the line's top, for baseline alignment
  // A row item's automatic minimum width, found only when its line
  // shrinks: its content's narrowest (its longest word), no more than a
  // width its style sets.
  bool auto_min = false;
  std::optional<int> specified_outer;
  // What the item asks of a line laid out in as much room as it wants,
  // where that is not its base.
  std::optional<int> ask;
};

// The content width a text field takes of its own (its `size` of 20
// characters): the user-agent sheet's at its font size, in proportion.
constexpr double kFieldWidthPerFontPixel = 145 / 13.333;

// Whether `item` is a field of one line of text.
bool IsTextField(const element& item) {
  const char* tag = item.get_tagName();
  if (!tag || std::string_view(tag) != "input") {
    return false;
  }
  // A missing type falls back to "text" and an empty one matches the last entry of the list, so
  // both count as text fields.
  const char* type = item.get_attr("type", "text");
  static constexpr std::string_view kText[] = {
      "text", "search", "email", "url", "tel", "password", "number", ""};
  for (std::string_view kind : kText) {
    if (type && kind == base::ToLowerASCII(type)) {
      return true;
    }
  }
  return false;
}

// An item that clips or scrolls its content may become narrower than that content, so the
// automatic minimum is given only to items for which this is true.
bool OverflowsVisibly(const element& item) {
  const std::string overflow = Property(item, "overflow");
  const std::string overflow_x = Property(item, "overflow-x");
  return (overflow.empty() || overflow == "visible") &&
         (overflow_x.empty() || overflow_x == "visible");
}

// How deep layouts that find an item's narrowest are nested: inside one,
// an item with a width of its own asks for that width.
thread_local int narrowest_measures = 0;

// Raises min_outer to the item's narrowest content. It costs a layout, so FlexLine calls it only
// when the line has to shrink, and it clears auto_min first so the work is not repeated. The item
// is left laid out in a width of 1; LayFlex renders it again at its final size.
void TakeAutomaticMinimum(FlexItem* item) {
  item->auto_min = false;
  // Inside another narrowest measure a width set by the style is the answer already, and no
  // further layout is needed.
  if (narrowest_measures > 0 && item->specified_outer) {
    item->min_outer = std::max(item->min_outer, *item->specified_outer);
    return;
  }
  // Laid out in no room whatever its own width, each line holds one word.
  ++narrowest_measures;
  const int laid = RenderItem(item->el, 1);
  // Must come down again right after the render: while it is above 0, every flex item with a width
  // of its own refuses to shrink.
  --narrowest_measures;
  // The result of the render counts the engine's margins, the padding and the borders. The
  // engine's margins are swapped for the used ones in inner_extra, and padding and borders, which
  // inner_extra holds too, are taken off once: 80 laid with engine margins of 10 and an
  // inner_extra of 30 (margins 10, padding 16, borders 4) gives 80.
  const int narrowest = laid - item->el->margin_left() -
                        item->el->margin_right() + item->inner_extra -
                        item->el->padding_left() - item->el->padding_right() -
                        item->el->border_left() - item->el->border_right();
  int minimum = std::max(narrowest, item->inner_extra);
  // A long word does not hold an item above the width or maximum its style sets: a word of 120 in
  // an item 100 wide gives a minimum of 100.
  if (item->specified_outer) {
    minimum = std::min(minimum, *item->specified_outer);
  }
  if (item->max_outer) {
    minimum = std::min(minimum, *item->max_outer);
  }
  item->min_outer = std::max(item->min_outer, minimum);
}

// The outer main sizes of the items of one line: free room shared by the
// grow or shrink factors, items that reach their minimum or maximum held
// there and the rest shared again.
void FlexLine(std::vector<FlexItem>& items,
              size_t begin,
              size_t end,
              int room,
              int gaps) {
  // The gaps count as taken room from the start, so `bases` compares directly with `room`.
  int bases = gaps;
  for (size_t i = begin; i < end; ++i) {
    bases += items[i].base;
  }
  // Chosen once for the line. Later rounds do not switch between growing and shrinking, even when
  // held items turn the free room around.
  const bool growing = bases < room;
  // The minimums are needed before the first round, since that round already holds items against
  // them.
  if (!growing && bases > room) {
    for (size_t i = begin; i < end; ++i) {
      if (items[i].auto_min && items[i].shrink > 0) {
        TakeAutomaticMinimum(&items[i]);
      }
    }
  }
  std::vector<bool> frozen(end - begin, false);
  for (size_t i = begin; i < end; ++i) {
    FlexItem& item = items[i];
    item.size = item.base;
    const double factor = growing ? item.grow : item.shrink;
    // Items without a factor, and all items when the bases fit exactly, keep their base.
    if (factor <= 0 || bases == room) {
      frozen[i - begin] = true;
    }
  }
  // Each round either ends the loop or freezes at least one item, so one round per item is enough.
  for (size_t round = 0; round <= end - begin; ++round) {
    // Worked out afresh each round: frozen items count with their settled size, the others with
    // their base, since their earlier sizes were only tries.
    double free = room - gaps;
    double factors = 0;
    for (size_t i = begin; i < end; ++i) {
      const FlexItem& item = items[i];
      if (frozen[i - begin]) {
        free -= item.size;
      } else {
        free -= item.base;
        // Shrinking is weighted by the content part of the base, so wide items give up more. Bases
        // 300 and 100 with shrink 1 and no padding in a room of 300 lose 75 and 25.
        factors +=
            growing ? item.grow : item.shrink * (item.base - item.inner_extra);
      }
    }
    // Nothing can flex any more, or the items left have no content width to give. Leaving here
    // also keeps the shrink formula from dividing by 0.
    if (factors <= 0) {
      break;
    }
    double violation = 0;
    std::vector<double> wanted(end - begin, 0);
    for (size_t i = begin; i < end; ++i) {
      FlexItem& item = items[i];
      if (frozen[i - begin]) {
        continue;
      }
      // Grow factors that add up to less than 1 take only that part of the room: a lone item with
      // base 100 and grow 0.5 in a room of 400 gets 150 of the 300 free and ends at 250.
      double size =
          item.base +
          (growing ? (free > 0 ? free * item.grow / std::max(factors, 1.0) : 0)
                   : (free < 0 ? free * item.shrink *
                                     (item.base - item.inner_extra) / factors
                               : 0));
      wanted[i - begin] = size;
      size = std::max<double>(size, item.min_outer);
      if (item.max_outer) {
        size = std::min<double>(size, *item.max_outer);
      }
      // Margins, padding and borders do not shrink, so the content part stops at 0.
      size = std::max<double>(size, item.inner_extra);
      item.size = size;
      // The sum of what the limits added or took away. It tells which side overran and so which
      // items must be held this round.
      violation += size - wanted[i - begin];
    }
    bool any = false;
    for (size_t i = begin; i < end; ++i) {
      if (frozen[i - begin]) {
        continue;
      }
      const double moved = items[i].size - wanted[i - begin];
      // If the limits added room overall, items at their minimum are held; if they took room,
      // those at their maximum. Two bases of 200 in 300, the first with a minimum of 180: both
      // want 150, the first is held at 180, and the next round gives the second 120. Comparing
      // with exactly 0 works because a size no limit touched equals what it wanted.
      if (violation == 0 || (violation > 0 && moved > 0) ||
          (violation < 0 && moved < 0)) {
        frozen[i - begin] = true;
        any = true;
      }
    }
    if (!any || violation == 0) {
      break;
    }
  }
}

// grow, shrink and basis of a flex item.
void FlexFactors(const element& item,
                 double* grow,
                 double* shrink,
                 std::string* basis) {
  *grow = 0;
  *shrink = 1;
  *basis = "auto";
  // The defaults set above are those of "initial": no growing, shrinking by 1, basis auto. "none"
  // turns shrinking off and "auto" turns growing on.
  const std::string flex = Property(item, "flex");
  if (flex == "none") {
    *shrink = 0;
  } else if (flex == "auto") {
    *grow = 1;
  } else if (!flex.empty() && flex != "initial") {
    // A list starts from a basis of 0px, so "flex: 1" shares the whole room and not just what the
    // contents leave. The first two plain numbers are grow and shrink; any other word is the
    // basis, also a third number: "1 1 0" has the basis "0".
    std::vector<std::string> words = SplitOutsideParentheses(flex, " /", "/");
    bool have_grow = false;
    bool have_shrink = false;
    *basis = "0px";
    for (const std::string& word : words) {
      if (IsNumber(word) && !have_grow) {
        *grow = std::atof(word.c_str());
        have_grow = true;
      } else if (IsNumber(word) && !have_shrink) {
        *shrink = std::atof(word.c_str());
        have_shrink = true;
      } else {
        *basis = word;
      }
    }
  }
  // The longhands are read last and replace their part of the shorthand: "flex: 1" with
  // "flex-basis: 200px" gives 1 1 200px.
  const std::string grow_text = Property(item, "flex-grow");
  const std::string shrink_text = Property(item, "flex-shrink");
  const std::string basis_text = Property(item, "flex-basis");
  if (IsNumber(grow_text)) {
    *grow = std::atof(grow_text.c_str());
  }
  if (IsNumber(shrink_text)) {
    *shrink = std::atof(shrink_text.c_str());
  }
  if (!basis_text.empty()) {
    *basis = basis_text;
  }
}

// Works in three passes: measure each item and find its base, break the items into lines and flex
// each line, then align and position. Returns the content height; `preferred_width` gets the width
// the container asks of its parent. An unset definite_height means the height follows the content.
int LayFlex(element& container,
            int width,
            std::optional<int> definite_height,
            std::optional<int> min_height,
            int* preferred_width) {
  std::string direction = Property(container, "flex-direction");
  std::string wrap = Property(container, "flex-wrap");
  // flex-flow only fills in what flex-direction and flex-wrap left unset; its words may stand in
  // either order.
  for (const std::string& word :
       SplitOutsideParentheses(Property(container, "flex-flow"), " /", "/")) {
    if (word.find("row") == 0 || word.find("column") == 0) {
      if (direction.empty()) {
        direction = word;
      }
    } else if (wrap.empty()) {
      wrap = word;
    }
  }
  const bool column = direction.find("column") == 0;
  const bool reversed = direction.find("reverse") != std::string::npos;
  // A row's main start is its right under rtl, the left when reversed.
  const bool from_right = !column && reversed != IsRightToLeft(container);
  const bool wraps = wrap == "wrap" || wrap == "wrap-reverse";
  const std::string justify = Property(container, "justify-content");
  const Align align_items =
      AlignOf(Property(container, "align-items"), Align::kStretch);
  int row_gap = 0;
  int column_gap = 0;
  // With no definite height, percentage row gaps resolve against 0.
  Gaps(container, width, definite_height.value_or(0), &row_gap, &column_gap);
  const int main_gap = column ? row_gap : column_gap;
  const int cross_gap = column ? column_gap : row_gap;
  // Unset for a column without a height. FlexLine is then given exactly the room the items use, so
  // nothing grows or shrinks.
  std::optional<int> main_room =
      column ? definite_height : std::optional<int>(width);

  std::vector<FlexItem> items;
  for (const element::ptr& el : ItemsOf(container)) {
    FlexItem item;
    item.el = el;
    std::string basis;
    FlexFactors(*el, &item.grow, &item.shrink, &basis);
    const Align align = SelfAlign(*el, align_items);
    if (!column) {
      // The physical margin that lies at the main start depends on the direction, so that below
      // auto_start is simply the margin met first along the main axis.
      item.auto_start =
          Property(*el, from_right ? "margin-right" : "margin-left") == "auto";
      item.auto_end =
          Property(*el, from_right ? "margin-left" : "margin-right") == "auto";
      // Unset for "auto" and "content"; the base then comes from the item's own width or, failing
      // that, from its content.
      const std::optional<int> length = Length(*el, basis, width);
      // The item's own layout gives its padding, borders and margins, and
      // its width where its style sets one.
      int preferred = 0;
      if (length || !HasAutoWidth(*el)) {
        el->render(0, 0, width);
      } else {
        preferred = PreferredWidth(el, width);
      }
      const UsedMargins margins = MarginsOf(el);
      item.inner_extra = margins.left + margins.right + el->padding_left() +
                         el->padding_right() + el->border_left() +
                         el->border_right();
      if (length) {
        // A basis names the content box unless the box is sized by its border: 200px with 20 of
        // padding on each side gives an outer base of 240, or 200 with border-box, plus margins in
        // both cases.
        const bool border_box = Property(*el, "box-sizing") == "border-box";
        item.base = *length + margins.left + margins.right +
                    (border_box ? 0
                                : el->padding_left() + el->padding_right() +
                                      el->border_left() + el->border_right());
      } else if (!HasAutoWidth(*el)) {
        item.base = OuterWidth(el);
        // Only what the line asks for changes here, not the base. At a font size of 16 the field
        // asks for 174 pixels plus its margins, padding and borders.
        if (IsTextField(*el) &&
            Property(*el, "width").find('%') != std::string::npos) {
          // A field's percentage of a room that its line sizes: the line
          // asks for the field's own width.
          item.ask = static_cast<int>(std::lround(kFieldWidthPerFontPixel *
                                                  el->get_font_size())) +
                     item.inner_extra;
        }
      } else {
        // The preferred width counts the margins the engine gave.
        item.base = preferred - el->margin_left() - el->margin_right() +
                    margins.left + margins.right;
      }
      const std::string min_width = Property(*el, "min-width");
      if (auto min = Length(*el, min_width, width)) {
        item.min_outer = *min + item.inner_extra;
      } else if ((min_width.empty() || min_width == "auto") &&
                 OverflowsVisibly(*el)) {
        // Only noted here: the measuring layout waits until FlexLine finds that the line shrinks.
        // The width its style sets is taken now, while the item is still laid out at it.
        item.auto_min = true;
        if (!HasAutoWidth(*el)) {
          item.specified_outer = OuterWidth(el);
        }
      }
      if (auto max = Length(*el, Property(*el, "max-width"), width)) {
        item.max_outer = *max + item.inner_extra;
      }
    } else {
      item.auto_start = Property(*el, "margin-top") == "auto";
      item.auto_end = Property(*el, "margin-bottom") == "auto";
      // Across: the container's width when stretched, else the content's.
      if (!HasAutoWidth(*el)) {
        el->render(0, 0, width);
      } else if (align != Align::kStretch) {
        // Two layouts: the first, in the full width, finds what the content wants, and the second
        // lays the item out in just that.
        RenderItem(el, PreferredWidth(el, width));
      } else {
        RenderItem(el, width);
      }
      // Read back after the layout, since a width set by the style need not match the room the
      // item was offered.
      item.cross = OuterWidth(el);
      const UsedMargins margins = MarginsOf(el);
      item.inner_extra = margins.top + margins.bottom + el->padding_top() +
                         el->padding_bottom() + el->border_top() +
                         el->border_bottom();
      std::optional<int> length =
          Length(*el, basis, definite_height.value_or(0));
      // A percentage of a height that is not known yet means nothing, so the basis falls back to
      // the content's height.
      if (basis.find('%') != std::string::npos && !definite_height) {
        length.reset();
      }
      item.base = length ? *length + item.inner_extra : OuterHeight(el);
      if (auto min = Length(*el, Property(*el, "min-height"), 0)) {
        item.min_outer = *min + item.inner_extra;
      } else if (Property(*el, "overflow").empty() ||
                 Property(*el, "overflow") == "visible") {
        // An item's automatic minimum: its content, which it never
        // shrinks below.
        item.min_outer = OuterHeight(el);
      }
      if (auto max = Length(*el, Property(*el, "max-height"), 0)) {
        item.max_outer = *max + item.inner_extra;
      }
    }
    // The limits go into the base before lines are broken, so line breaking, the free room and
    // FlexLine all start from the same figure.
    item.base = std::max(item.base, item.min_outer);
    if (item.max_outer) {
      item.base = std::min(item.base, *item.max_outer);
    }
    items.push_back(std::move(item));
  }

  // A column with a minimum height but none of its own grows its items
  // into that minimum.
  if (column && !main_room && min_height) {
    int used =
        items.size() > 1 ? main_gap * static_cast<int>(items.size() - 1) : 0;
    for (const FlexItem& item : items) {
      used += item.base;
    }
    // With a minimum of 500, two items of 100 and a gap of 20, 220 are used; the room becomes 500
    // and growing items share 280. If the content already reaches the minimum, the room stays
    // unset and the items keep their bases.
    if (*min_height > used) {
      main_room = *min_height;
    }
  }

  // Lines: every item on one unless the container wraps.
  std::vector<std::pair<size_t, size_t>> lines;
  {
    size_t start = 0;
    int used = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      const int add = items[i].base + (i > start ? main_gap : 0);
      // The test on `start` gives an item wider than the room a line of its own rather than
      // leaving an empty line before it. With room 300, gap 10 and bases 140, 140 and 100, two
      // items use 290 and the third would make 400, so it starts a new line.
      if (wraps && main_room && i > start && used + add > *main_room) {
        lines.emplace_back(start, i);
        start = i;
        used = items[i].base;
        continue;
      }
      used += add;
    }
    // A container without items still gets one empty line, so the single-line cases below apply to
    // it too.
    if (start < items.size() || items.empty()) {
      lines.emplace_back(start, items.size());
    }
  }

  int preferred = 0;
  int cross_used = 0;
  std::vector<int> line_cross(lines.size(), 0);
  for (size_t l = 0; l < lines.size(); ++l) {
    const auto [begin, end] = lines[l];
    const size_t count = end - begin;
    int used = count > 1 ? main_gap * static_cast<int>(count - 1) : 0;
    for (size_t i = begin; i < end; ++i) {
      used += items[i].base;
    }
    const int gaps = count > 1 ? main_gap * static_cast<int>(count - 1) : 0;
    // With no definite room the line gets exactly what it uses, which freezes every item at its
    // base.
    FlexLine(items, begin, end, main_room.value_or(used), gaps);
    // What the line asks for: its items' bases, or where it shrinks what
    // they shrank to (in no room, their narrowest together).
    int asked = gaps;
    for (size_t i = begin; i < end; ++i) {
      if (items[i].ask) {
        asked += *items[i].ask;
      } else {
        // Growth is left out of what is asked: a container reporting its grown items would ask for
        // whatever room it was offered.
        asked += main_room && used > *main_room
                     ? static_cast<int>(std::lround(items[i].size))
                     : items[i].base;
      }
    }
    preferred = std::max(preferred, asked);
    // Each item at its size; the line is as thick as its thickest item.
    for (size_t i = begin; i < end; ++i) {
      // FlexLine works in fractions; the size is rounded here, and the position pass rounds it the
      // same way, so what is drawn matches what is placed.
      FlexItem& item = items[i];
      const int size = static_cast<int>(std::lround(item.size));
      if (!column) {
        RenderItem(item.el, size);
        // Heights are read only after this render, because the text wraps by the flexed width.
        item.cross = OuterHeight(item.el);
      } else if (size != OuterHeight(item.el)) {
        // A column item was laid out at its natural height already and is rendered again only when
        // flexing changed it. RenderSized takes the border box height, hence the margins taken
        // off.
        if (auto* sized = dynamic_cast<SizedItem*>(item.el.get())) {
          const UsedMargins margins = MarginsOf(item.el);
          sized->RenderSized(0, 0, item.cross,
                             size - margins.top - margins.bottom);
        }
      }
      line_cross[l] = std::max(line_cross[l], item.cross);
    }
    if (!column) {
      // Items aligned by their baselines: each first baseline on the
      // line's lowest one (the bottom of the border box for an item
      // without lines).
      std::vector<int> baselines(end - begin, 0);
      int lowest = 0;
      bool any = false;
      for (size_t i = begin; i < end; ++i) {
        const element::ptr& el = items[i].el;
        if (SelfAlign(*el, align_items) != Align::kBaseline) {
          continue;
        }
        auto* sized = dynamic_cast<SizedItem*>(el.get());
        const std::optional<int> own =
            sized ? sized->FirstBaseline() : std::nullopt;
        const UsedMargins margins = MarginsOf(el);
        // Measured from the top of the margin box. FirstBaseline counts from the border box, so
        // the top margin is added.
        baselines[i - begin] =
            margins.top +
            own.value_or(OuterHeight(el) - margins.top - margins.bottom);
        lowest = std::max(lowest, baselines[i - begin]);
        any = true;
      }
      for (size_t i = begin; any && i < end; ++i) {
        FlexItem& item = items[i];
        if (SelfAlign(*item.el, align_items) != Align::kBaseline) {
          continue;
        }
        // Baselines at 12 and 20 shift the first item down by 8. A first item 30 tall then reaches
        // 38, so the line may have to become thicker than its tallest item.
        item.baseline_shift = lowest - baselines[i - begin];
        line_cross[l] =
            std::max(line_cross[l], item.baseline_shift + item.cross);
      }
    }
    cross_used += line_cross[l] + (l > 0 ? cross_gap : 0);
  }
  const int cross_room = column ? width : definite_height.value_or(cross_used);
  // Where the lines start across and what goes between them.
  double cross_start = 0;
  double cross_between = 0;
  if (wraps) {
    // The room the lines leave goes by align-content: stretched into the
    // lines, else around them.
    std::optional<int> room;
    if (column || definite_height) {
      room = cross_room;
    } else if (min_height) {
      room = *min_height;
    }
    const std::string align_content = Property(container, "align-content");
    // Lines that already overflow are left as they are; only room to spare is shared out.
    if (room && *room > cross_used && !lines.empty()) {
      const int free = *room - cross_used;
      if (align_content.empty() || align_content == "normal" ||
          align_content == "stretch") {
        const int count = static_cast<int>(lines.size());
        for (int l = 0; l < count; ++l) {
          // The remainder goes to the first lines a pixel each: 10 over three lines gives 4, 3 and
          // 3, so the lines fill the room exactly.
          line_cross[l] += free / count + (l < free % count ? 1 : 0);
        }
      } else {
        std::tie(cross_start, cross_between) = Distribute(
            align_content, *room, cross_used, lines.size(), false, false);
      }
    }
  } else if (lines.size() == 1 && (column || definite_height)) {
    // A container that does not wrap has one line as thick as the container itself, which is what
    // lets centred or stretched items use its full height (or width, in a column).
    line_cross[0] = std::max(line_cross[0], cross_room);
  } else if (lines.size() == 1 && !column && min_height) {
    // A single line is as tall as the container's minimum (a full-height
    // row stretches its sidebar).
    line_cross[0] = std::max(line_cross[0], *min_height);
  }

  // Positions: along the main axis by justify-content and auto margins,
  // across by alignment in the line.
  double cross_line = cross_start;
  int main_extent = 0;
  for (size_t l = 0; l < lines.size(); ++l) {
    // The running sum stays fractional and is rounded at each line, so rounding errors do not pile
    // up from line to line.
    const int cross_at = static_cast<int>(std::lround(cross_line));
    const auto [begin, end] = lines[l];
    const size_t count = end - begin;
    int used = count > 1 ? main_gap * static_cast<int>(count - 1) : 0;
    int autos = 0;
    for (size_t i = begin; i < end; ++i) {
      used += static_cast<int>(std::lround(items[i].size));
      autos += items[i].auto_start + items[i].auto_end;
    }
    const int room = main_room.value_or(used);
    double at = 0;
    double between = 0;
    double per_auto = 0;
    // Auto margins take all the free room and leave justify-content nothing. With room 500 and
    // used 300, a single auto margin at the start of the last item pushes it 200 along. Without
    // free room they stay 0.
    if (autos > 0 && room > used) {
      per_auto = static_cast<double>(room - used) / autos;
    } else {
      std::tie(at, between) =
          Distribute(justify, room, used, count, reversed, from_right);
    }
    for (size_t k = 0; k < count; ++k) {
      FlexItem& item = items[begin + k];
      const int size = static_cast<int>(std::lround(item.size));
      if (item.auto_start) {
        at += per_auto;
      }
      const int main = static_cast<int>(std::lround(at));
      const Align align = SelfAlign(*item.el, align_items);
      if (!column) {
        // Only an auto height stretches. This has to follow the loop that settles line_cross,
        // which is why it is not done when the item is rendered.
        if (align == Align::kStretch && HasAutoHeight(*item.el)) {
          StretchTo(item.el, line_cross[l]);
        }
        const int top = cross_at + (align == Align::kBaseline
                                        ? item.baseline_shift
                                        : Place(align, line_cross[l],
                                                OuterHeight(item.el)));
        // `main` counts from the main start. Where that is the right edge, it is turned into a
        // left coordinate: an item 100 wide at main 0 in a room of 400 sits at 300.
        const int left = from_right ? room - main - size : main;
        MoveTo(item.el, left, top);
      } else {
        const int left = Place(align, line_cross[l], item.cross);
        const int top = reversed ? room - main - size : main;
        MoveTo(item.el, cross_at + left, top);
      }
      at += size + main_gap + between;
      if (item.auto_end) {
        at += per_auto;
      }
    }
    main_extent = std::max(main_extent, used);
    cross_line += line_cross[l] + cross_gap + cross_between;
  }
  if (column) {
    *preferred_width = 0;
    // Across the column, what the container asks for is its widest item.
    for (const FlexItem& item : items) {
      *preferred_width = std::max(*preferred_width, item.cross);
    }
    return definite_height.value_or(
        main_room ? std::max(*main_room, main_extent) : main_extent);
  }
  *preferred_width = preferred;
  // The loop adds a gap after every line, so the last one is taken off: lines of 30 and 40 with a
  // gap of 10 run to 90 and give 80.
  return std::max(
      0, static_cast<int>(std::lround(
             cross_line - (lines.empty() ? 0 : cross_gap + cross_between))));
}

// --- Grid -------------------------------------------------------------

struct Track {
  // kFixed uses `size` and kFraction uses `fraction`; kAuto, the default, is sized by its items.
  // `min` applies to all three.
  enum Kind { kFixed, kAuto, kFraction } kind = kAuto;
  int size = 0;
  double fraction = 0;
  int min = 0;
  // The minimum is automatic: its items' narrowest (a `1fr` track is
  // `minmax(auto, 1fr)`).
  bool auto_min = true;
};

// The tracks `text` lists (repeat() expanded; auto-fill and auto-fit by
// how many `room` holds).
std::vector<Track> Tracks(const element& container,
                          const std::string& text,
                          int room,
                          int gap) {
  std::vector<Track> tracks;
  // Reads one track size. Words that are neither a fraction nor a length, such as "min-content",
  // leave the track automatic.
  auto one = [&](const std::string& word) {
    Track track;
    std::string size = word;
    // The low end sets the minimum and the high end the kind: "minmax(100px, 1fr)" is a fraction
    // track that starts at 100 and has no automatic minimum. The substr drops the seven characters
    // of "minmax(" and the closing parenthesis.
    if (word.rfind("minmax(", 0) == 0) {
      const std::string inside = word.substr(7, word.size() - 8);
      const size_t comma = inside.find(',');
      std::string low = inside.substr(0, comma);
      size = comma == std::string::npos ? low : inside.substr(comma + 1);
      low.erase(std::remove_if(low.begin(), low.end(), ::isspace), low.end());
      size.erase(std::remove_if(size.begin(), size.end(), ::isspace),
                 size.end());
      track.min = Length(container, low, room).value_or(0);
      track.auto_min = low == "auto";
    } else if (word.rfind("fit-content(", 0) == 0) {
      size = "auto";
    }
    // Must come before Length, whose first-character test "1fr" would pass.
    if (size.size() > 2 && size.compare(size.size() - 2, 2, "fr") == 0) {
      track.kind = Track::kFraction;
      track.fraction = std::atof(size.c_str());
    } else if (auto length = Length(container, size, room)) {
      track.kind = Track::kFixed;
      // The minimum wins over a smaller maximum: minmax(200px, 100px) is 200 wide.
      track.size = std::max(*length, track.min);
    }
    return track;
  };
  for (const std::string& word : SplitOutsideParentheses(text, " /", "/")) {
    // Words in brackets name grid lines and make no track.
    if (word.empty() || word[0] == '[') {
      continue;
    }
    if (word.rfind("repeat(", 0) == 0) {
      const std::string inside = word.substr(7, word.size() - 8);
      const size_t comma = inside.find(',');
      if (comma == std::string::npos) {
        continue;
      }
      std::string count = inside.substr(0, comma);
      count.erase(std::remove_if(count.begin(), count.end(), ::isspace),
                  count.end());
      std::vector<Track> repeated;
      for (const std::string& part :
           SplitOutsideParentheses(inside.substr(comma + 1), " /", "/")) {
        if (!part.empty() && part[0] != '[') {
          repeated.push_back(one(part));
        }
      }
      if (repeated.empty()) {
        continue;
      }
      int times = std::atoi(count.c_str());
      // n tracks have n - 1 gaps, so one gap is added to the room before dividing. With room 1000,
      // gap 20 and minmax(200px, 1fr), each takes 220 and 1020 / 220 gives 4. A list without any
      // definite size is used once.
      if (count == "auto-fill" || count == "auto-fit") {
        int each = 0;
        for (const Track& track : repeated) {
          each += std::max(track.kind == Track::kFixed ? track.size : 0,
                           track.min) +
                  gap;
        }
        times = each > 0 ? std::max(1, (room + gap) / each) : 1;
      }
      // A count that does not parse reads as 0 and becomes 1; the upper bound keeps a huge count
      // from filling memory.
      times = std::clamp(times, 1, 1000);
      for (int i = 0; i < times; ++i) {
        tracks.insert(tracks.end(), repeated.begin(), repeated.end());
      }
      continue;
    }
    tracks.push_back(one(word));
  }
  return tracks;
}

// "a / b", "span n", "a / span n" of one axis; lines count from 1.
void Span(const std::string& start_text,
          const std::string& end_text,
          int* start,
          int* span,
          int tracks) {
  *start = 0;
  *span = 1;
  // Negative lines count from the end: three tracks have four lines, so -1 is 3 + 2 - 1 = 4, the
  // last.
  auto line = [&](const std::string& text) -> int {
    const int n = std::atoi(text.c_str());
    if (n < 0) {
      return tracks + 2 + n;
    }
    return n;
  };
  const std::vector<std::string> a =
      SplitOutsideParentheses(start_text, " /", "/");
  const std::vector<std::string> b =
      SplitOutsideParentheses(end_text, " /", "/");
  // `start` stays 0 when the text gives no line, which LayGrid reads as "place it automatically".
  if (!a.empty() && a[0] == "span" && a.size() > 1) {
    *span = std::max(1, std::atoi(a[1].c_str()));
  } else if (!a.empty() && IsNumber(a[0])) {
    *start = line(a[0]);
  }
  if (!b.empty() && b[0] == "span" && b.size() > 1) {
    *span = std::max(1, std::atoi(b[1].c_str()));
  } else if (!b.empty() && IsNumber(b[0]) && *start > 0) {
    *span = std::max(1, line(b[0]) - *start);
  }
}

void AxisOf(const element& item,
            const char* shorthand,
            const char* start_name,
            const char* end_name,
            int tracks,
            int* start,
            int* span) {
  // start and end set on their own win; the shorthand fills in what they leave empty. Without a
  // slash the whole shorthand is the start.
  std::string start_text = Property(item, start_name);
  std::string end_text = Property(item, end_name);
  const std::string both = Property(item, shorthand);
  if (!both.empty()) {
    const size_t slash = both.find('/');
    if (start_text.empty()) {
      start_text = both.substr(0, slash);
    }
    if (end_text.empty() && slash != std::string::npos) {
      end_text = both.substr(slash + 1);
    }
  }
  Span(start_text, end_text, start, span, tracks);
}

// Named areas: name -> (row, column, rows, columns), 1-based.
std::map<std::string, std::vector<int>> Areas(const element& container) {
  const char* value =
      container.get_style_property("grid-template-areas", false, "");
  std::map<std::string, std::vector<int>> areas;
  if (!value) {
    return areas;
  }
  const std::string text = value;
  int row = 0;
  // Each quoted string is one row, in either kind of quote; it ends at the next quote of the same
  // kind.
  for (size_t at = text.find_first_of("\"'"); at != std::string::npos;
       at = text.find_first_of("\"'", at)) {
    const size_t end = text.find(text[at], at + 1);
    if (end == std::string::npos) {
      break;
    }
    ++row;
    std::istringstream cells(text.substr(at + 1, end - at - 1));
    std::string cell;
    int column = 0;
    while (cells >> cell) {
      ++column;
      if (cell == ".") {
        continue;
      }
      auto found = areas.find(cell);
      if (found == areas.end()) {
        areas[cell] = {row, column, 1, 1};
      } else {
        std::vector<int>& area = found->second;
        // An area grows to the box around all its cells: "a a b" followed by "a a c" gives a the
        // record 1, 1, 2, 2.
        area[2] = std::max(area[2], row - area[0] + 1);
        area[3] = std::max(area[3], column - area[1] + 1);
      }
    }
    // Steps past the closing quote, which would otherwise be taken for the opening of another row.
    at = end + 1;
  }
  return areas;
}

// Where tracks of `sizes` start in `room` by the content alignment
// `align`, and what each gap gains.
std::pair<int, int> TrackDistribution(const std::string& align,
                                      int room,
                                      const std::vector<int>& sizes,
                                      int gap) {
  int used = gap * std::max(0, static_cast<int>(sizes.size()) - 1);
  for (int size : sizes) {
    used += size;
  }
  // These keep the tracks at the start. For an automatic track, "normal" and "stretch" have been
  // served by then: LayGrid has already grown it.
  if (sizes.empty() || align.empty() || align == "normal" ||
      align == "stretch" || align == "start" || align == "flex-start" ||
      align == "left") {
    return {0, 0};
  }
  const auto [at, between] =
      Distribute(align, room, used, sizes.size(), false, false);
  return {static_cast<int>(std::lround(at)),
          static_cast<int>(std::lround(between))};
}

// Works in a fixed order: read the tracks, place every item in cells, size the columns, lay the
// items out in them, size the rows by the heights that result, then position. Columns come first
// because an item's height depends on its width. Returns the height of the rows and their gaps.
int LayGrid(element& container,
            int width,
            std::optional<int> definite_height,
            int* preferred_width) {
  const bool rtl = IsRightToLeft(container);
  int row_gap = 0;
  int column_gap = 0;
  Gaps(container, width, definite_height.value_or(0), &row_gap, &column_gap);
  const std::map<std::string, std::vector<int>> areas = Areas(container);
  std::vector<Track> columns =
      Tracks(container, Property(container, "grid-template-columns"), width,
             column_gap);
  int area_columns = 0;
  for (const auto& [name, area] : areas) {
    area_columns = std::max(area_columns, area[1] + area[3] - 1);
  }
  // The named areas may use more columns than the template lists; the rest become automatic. There
  // is at least one column, so the index arithmetic below has something to work on.
  while (static_cast<int>(columns.size()) < std::max(area_columns, 1)) {
    columns.push_back(Track());
  }
  std::vector<Track> rows =
      Tracks(container, Property(container, "grid-template-rows"),
             definite_height.value_or(0), row_gap);
  const std::vector<Track> auto_rows =
      Tracks(container, Property(container, "grid-auto-rows"), 0, row_gap);
  const bool column_flow =
      Property(container, "grid-auto-flow").find("column") == 0;
  // Settled from here on: placement adds rows as needed but no columns.
  const int column_count = static_cast<int>(columns.size());

  struct Cell {
    element::ptr el;
    int row, column, rows, columns;
  };
  std::vector<Cell> cells;
  std::vector<std::vector<bool>> taken;
  // Rows not yet in `taken` are free. The column has to be within the grid, which the `fits` test
  // checks before asking.
  auto occupied = [&](int r, int c) {
    return r < static_cast<int>(taken.size()) &&
           taken[r][static_cast<size_t>(c)];
  };
  auto take = [&](int r, int c, int rs, int cs) {
    while (static_cast<int>(taken.size()) < r + rs) {
      taken.emplace_back(static_cast<size_t>(column_count), false);
    }
    for (int i = r; i < r + rs; ++i) {
      for (int j = c; j < std::min(c + cs, column_count); ++j) {
        taken[i][static_cast<size_t>(j)] = true;
      }
    }
  };
  // The point automatic placement goes on from. Only items with neither a row nor a column of
  // their own move it.
  int cursor_row = 0;
  int cursor_column = 0;
  for (const element::ptr& el : ItemsOf(container)) {
    Cell cell{el, 0, 0, 1, 1};
    int row_start = 0;
    int column_start = 0;
    const std::string area_name = Property(*el, "grid-area");
    auto area = areas.find(area_name);
    if (area != areas.end()) {
      row_start = area->second[0];
      column_start = area->second[1];
      cell.rows = area->second[2];
      cell.columns = area->second[3];
    } else {
      AxisOf(*el, "grid-row", "grid-row-start", "grid-row-end",
             static_cast<int>(rows.size()), &row_start, &cell.rows);
      AxisOf(*el, "grid-column", "grid-column-start", "grid-column-end",
             column_count, &column_start, &cell.columns);
    }
    // A span wider than the grid is cut to it; otherwise no position would ever fit and the search
    // below would run to its limit.
    cell.columns = std::min(cell.columns, column_count);
    if (column_start > 0) {
      cell.column = std::min(column_start - 1, column_count - 1);
      cell.columns = std::min(cell.columns, column_count - cell.column);
    }
    if (row_start > 0) {
      cell.row = row_start - 1;
    }
    // An item with both its row and its column given is not searched for and may share cells with
    // another.
    if (row_start == 0 || column_start == 0) {
      // Auto-placement, row by row (or column by column), never going back.
      int r = row_start > 0 ? cell.row : cursor_row;
      int c = column_start > 0 ? cell.column : cursor_column;
      // In three columns, items spanning 2, 2 and 1 go to row 0 column 0, row 1 column 0 and row 1
      // column 2. The hole at row 0 column 2 stays empty, since the cursor has passed it. The
      // guard bounds the search.
      for (int guard = 0; guard < 100000; ++guard) {
        bool fits = c + cell.columns <= column_count;
        for (int i = r; fits && i < r + cell.rows; ++i) {
          for (int j = c; fits && j < c + cell.columns; ++j) {
            fits = !occupied(i, j);
          }
        }
        if (fits) {
          break;
        }
        if (column_flow && row_start == 0) {
          ++r;
          if (r > 1000) {
            r = 0;
            ++c;
          }
        } else if (column_start > 0) {
          ++r;
        } else if (++c + cell.columns > column_count) {
          c = 0;
          ++r;
        }
      }
      cell.row = r;
      cell.column = c;
      if (row_start == 0 && column_start == 0) {
        cursor_row = r;
        cursor_column = c + cell.columns;
        if (cursor_column >= column_count) {
          cursor_column = 0;
          ++cursor_row;
        }
      }
    }
    take(cell.row, cell.column, cell.rows, cell.columns);
    cells.push_back(cell);
  }
  const int row_count = std::max<int>(static_cast<int>(taken.size()),
                                      static_cast<int>(rows.size()));
  while (static_cast<int>(rows.size()) < row_count) {
    rows.push_back(auto_rows.empty()
                       ? Track()
                       : auto_rows[(rows.size()) % auto_rows.size()]);
  }

  // Column sizes: fixed ones as given, auto ones by their items' content,
  // fractions share what is left.
  const int column_gaps = column_gap * std::max(0, column_count - 1);
  std::vector<int> column_size(static_cast<size_t>(column_count), 0);
  for (int j = 0; j < column_count; ++j) {
    if (columns[j].kind == Track::kFixed) {
      column_size[j] = columns[j].size;
    } else {
      column_size[j] = columns[j].min;
    }
  }
  for (const Cell& cell : cells) {
    // Only items in a single column size it; one that spans several is fitted into whatever its
    // columns come to.
    if (cell.columns != 1 || columns[cell.column].kind != Track::kAuto) {
      continue;
    }
    column_size[cell.column] =
        std::max(column_size[cell.column], PreferredWidth(cell.el, width));
  }
  int fixed = column_gaps;
  double fractions = 0;
  for (int j = 0; j < column_count; ++j) {
    if (columns[j].kind == Track::kFraction) {
      fractions += columns[j].fraction;
    } else {
      fixed += column_size[j];
    }
  }
  int preferred = fixed;
  if (fractions > 0) {
    // A fraction track is no narrower than its minimum: with an automatic
    // one, the narrowest of its items whose content shows past them (a
    // long word, a preformatted line).
    std::vector<int> floor(static_cast<size_t>(column_count), 0);
    for (int j = 0; j < column_count; ++j) {
      floor[j] = columns[j].min;
    }
    for (const Cell& cell : cells) {
      const Track& track = columns[cell.column];
      const std::string min_width = Property(*cell.el, "min-width");
      // An item raises the floor of its track only if it sits in that one track, shows its
      // overflow and sets no minimum of its own.
      if (cell.columns != 1 || track.kind != Track::kFraction ||
          !track.auto_min || !OverflowsVisibly(*cell.el) ||
          !(min_width.empty() || min_width == "auto")) {
        continue;
      }
      int narrowest = 0;
      if (HasAutoWidth(*cell.el)) {
        // Raised so that flex items with set widths inside this one ask for those widths and do
        // not shrink with the width of 1.
        ++narrowest_measures;
        narrowest = RenderItem(cell.el, 1);
        --narrowest_measures;
      } else {
        cell.el->render(0, 0, width);
        narrowest = OuterWidth(cell.el);
      }
      floor[cell.column] = std::max(floor[cell.column], narrowest);
    }
    // Tracks whose share falls below their minimum keep the minimum; the
    // others share again what is left.
    std::vector<bool> flexible(static_cast<size_t>(column_count), false);
    double left = width - fixed;
    double shares = fractions;
    for (int j = 0; j < column_count; ++j) {
      flexible[j] = columns[j].kind == Track::kFraction;
      // The container asks for the floors of its fraction tracks, not their shares, which would
      // depend on the room it is given now.
      if (flexible[j]) {
        preferred += floor[j];
      }
    }
    // With width 600, two 1fr tracks and floors of 400 and 0, each share is 300; the first track
    // is held at 400, and the next round leaves 200 for the second. Each round that goes on holds
    // at least one track, so the count of columns bounds the loop.
    for (int round = 0; round <= column_count; ++round) {
      const double each = shares > 0 ? left / shares : 0;
      bool held = false;
      for (int j = 0; j < column_count; ++j) {
        if (flexible[j] && floor[j] > each * columns[j].fraction) {
          flexible[j] = false;
          column_size[j] = floor[j];
          left -= floor[j];
          shares -= columns[j].fraction;
          held = true;
        }
      }
      if (!held) {
        break;
      }
    }
    const double each = shares > 0 ? std::max(0.0, left) / shares : 0;
    for (int j = 0; j < column_count; ++j) {
      if (flexible[j]) {
        // The cast rounds down, so the tracks do not exceed the room: 100 over three equal tracks
        // gives 33 each.
        column_size[j] =
            std::max(floor[j], static_cast<int>(each * columns[j].fraction));
      }
    }
  } else if (fixed < width) {
    // Auto tracks stretch into the free room.
    int autos = 0;
    for (const Track& track : columns) {
      autos += track.kind == Track::kAuto;
    }
    const std::string justify = Property(container, "justify-content");
    if (autos > 0 &&
        (justify.empty() || justify == "normal" || justify == "stretch")) {
      // Added to the content widths, not replacing them. With width 500, a fixed column of 100 and
      // two automatic ones of 50, 300 are free and each automatic column gets 150 more.
      const int each = (width - fixed) / autos;
      for (int j = 0; j < column_count; ++j) {
        if (columns[j].kind == Track::kAuto) {
          column_size[j] += each;
        }
      }
    }
  }
  // Free room left around the tracks goes by justify-content: before the
  // first and into the gaps (an area across a gap takes its share).
  const auto [column_start, column_between] = TrackDistribution(
      Property(container, "justify-content"), width, column_size, column_gap);
  const int column_step = column_gap + column_between;
  std::vector<int> column_at(static_cast<size_t>(column_count) + 1,
                             column_start);
  // column_at has one entry more than there are columns, and each entry includes the gap after the
  // column before. Sizes 100 and 100 with a gap of 10 give 0, 110 and 220; an item across both is
  // 220 - 0 - 10 = 210 wide, which is why area_width takes off one step.
  for (int j = 0; j < column_count; ++j) {
    column_at[j + 1] = column_at[j] + column_size[j] + column_step;
  }
  auto area_width = [&](const Cell& cell) {
    return column_at[cell.column + cell.columns] - column_at[cell.column] -
           column_step;
  };

  const Align justify_items =
      AlignOf(Property(container, "justify-items"), Align::kStretch);
  const Align align_items =
      AlignOf(Property(container, "align-items"), Align::kStretch);
  // The final layout of each item, in its own area, replacing the measuring ones above. The outer
  // widths are kept because the positions need them once the rows are known.
  std::vector<int> widths(cells.size(), 0);
  for (size_t i = 0; i < cells.size(); ++i) {
    const Cell& cell = cells[i];
    const int room = area_width(cell);
    const std::string self = Property(*cell.el, "justify-self");
    const Align justify = self.empty() || self == "auto" || self == "normal"
                              ? justify_items
                              : AlignOf(self, justify_items);
    if (!HasAutoWidth(*cell.el)) {
      cell.el->render(0, 0, room);
    } else if (justify != Align::kStretch) {
      RenderItem(cell.el, PreferredWidth(cell.el, room));
    } else {
      RenderItem(cell.el, room);
    }
    widths[i] = OuterWidth(cell.el);
  }

  const std::string align_content = Property(container, "align-content");
  // Row sizes: fixed ones as given, the rest by their items' heights.
  std::vector<int> row_size(static_cast<size_t>(row_count), 0);
  for (int r = 0; r < row_count; ++r) {
    row_size[r] = rows[r].kind == Track::kFixed ? rows[r].size : rows[r].min;
  }
  for (const Cell& cell : cells) {
    // Fixed rows ignore their content, and an item that spans rows does not raise any of them.
    if (cell.rows == 1 && rows[cell.row].kind != Track::kFixed) {
      row_size[cell.row] = std::max(row_size[cell.row], OuterHeight(cell.el));
    }
  }
  // Without a definite height there is no free room, and fraction rows stay as tall as their
  // content.
  if (definite_height) {
    int used = row_gap * std::max(0, row_count - 1);
    double row_fractions = 0;
    for (int r = 0; r < row_count; ++r) {
      if (rows[r].kind == Track::kFraction) {
        row_fractions += rows[r].fraction;
      } else {
        used += row_size[r];
      }
    }
    if (row_fractions > 0) {
      const double left = std::max(0, *definite_height - used);
      for (int r = 0; r < row_count; ++r) {
        if (rows[r].kind == Track::kFraction) {
          // A row is not cut below its content. With a height of 300, an automatic row of 60 and
          // two short 1fr rows, each of those gets 120.
          row_size[r] = std::max(
              row_size[r],
              static_cast<int>(left * rows[r].fraction / row_fractions));
        }
      }
    } else if (used < *definite_height &&
               (align_content.empty() || align_content == "normal" ||
                align_content == "stretch")) {
      // Auto rows stretch into the container's height.
      int autos = 0;
      for (int r = 0; r < row_count; ++r) {
        autos += rows[r].kind == Track::kAuto;
      }
      for (int r = 0; r < row_count && autos > 0; ++r) {
        if (rows[r].kind == Track::kAuto) {
          // `used` was summed before this loop and is not updated in it, so every automatic row
          // gains the same amount.
          row_size[r] += (*definite_height - used) / autos;
        }
      }
    }
  }
  const auto [row_start, row_between] =
      definite_height ? TrackDistribution(align_content, *definite_height,
                                          row_size, row_gap)
                      : std::pair<int, int>(0, 0);
  const int row_step = row_gap + row_between;
  std::vector<int> row_at(static_cast<size_t>(row_count) + 1, row_start);
  for (int r = 0; r < row_count; ++r) {
    row_at[r + 1] = row_at[r] + row_size[r] + row_step;
  }
  for (size_t i = 0; i < cells.size(); ++i) {
    const Cell& cell = cells[i];
    const int room_height =
        row_at[cell.row + cell.rows] - row_at[cell.row] - row_step;
    const std::string self = Property(*cell.el, "justify-self");
    const Align justify = self.empty() || self == "auto" || self == "normal"
                              ? justify_items
                              : AlignOf(self, justify_items);
    const Align align = SelfAlign(*cell.el, align_items);
    if (align == Align::kStretch && HasAutoHeight(*cell.el)) {
      // Changes the height OuterHeight reports, so it has to come before the item is moved.
      StretchTo(cell.el, room_height);
    }
    // Under rtl the columns run from the right, and start is the right.
    const int across =
        column_at[cell.column] + Place(justify, area_width(cell), widths[i]);
    // Positions are worked out from the left and turned round as a whole: under rtl, an item 100
    // wide at 0 in a width of 300 goes to 200.
    MoveTo(cell.el, rtl ? width - across - widths[i] : across,
           row_at[cell.row] + Place(align, room_height, OuterHeight(cell.el)));
  }
  *preferred_width = preferred;
  // Summed from the row sizes rather than taken from row_at, so the room align-content puts around
  // the rows is not counted.
  int extent = row_gap * std::max(0, row_count - 1);
  for (int size : row_size) {
    extent += size;
  }
  return extent;
}

// Walks down through boxes whose width follows their parent's and sets percentage widths to auto.
// It stops at boxes that leave the flow or size themselves, because percentages below those do not
// depend on the width in question.
void Relax(const element& box, std::vector<RelaxedWidth>* relaxed, int depth) {
  if (depth > 32) {
    return;
  }
  for (size_t i = 0; i < box.get_children_count(); ++i) {
    element::ptr child = box.get_child(static_cast<int>(i));
    if (!child || child->get_display() == litehtml::display_none ||
        child->get_float() != litehtml::float_none ||
        child->get_display() == litehtml::display_table_cell ||
        child->get_display() == litehtml::display_table_row) {
      continue;
    }
    const litehtml::element_position position = child->get_element_position();
    if (position == litehtml::element_position_absolute ||
        position == litehtml::element_position_fixed) {
      continue;
    }
    litehtml::css_length width = child->get_css_width();
    if (!width.is_predefined() &&
        width.units() == litehtml::css_units_percentage) {
      // The old width is recorded before it is overwritten; RestoreWidths has nothing else to go
      // by.
      relaxed->push_back({child, width});
      litehtml::css_length automatic;
      automatic.predef(0);
      child->set_css_width(automatic);
    } else if (!width.is_predefined() ||
               child->get_display() == litehtml::display_inline_block ||
               ContainerKindOf(*child) != ContainerKind::kNone) {
      // A definite width, or a box that sizes itself.
      continue;
    }
    Relax(*child, relaxed, depth + 1);
  }
}

}  // namespace

// The furthest right edge of the line boxes. Block boxes are passed over, since they fill the room
// they are given and say nothing about the text; with no lines the result is 0.
int InlineContentWidth(const litehtml::box::vector& lines) {
  int widest = 0;
  for (const litehtml::box::ptr& line : lines) {
    if (line->get_type() == litehtml::box_line) {
      widest = std::max(widest, line->right());
    }
  }
  return widest;
}

// Shares a table's width among its columns again. An empty result means the engine's widths should
// stay: fewer than two columns, no room to share, or nothing that would change.
std::vector<int> SharedColumnWidths(litehtml::table_grid& grid) {
  const int count = grid.cols_count();
  if (count < 2) {
    return {};
  }
  enum Kind { kAuto, kFixed, kPercentage };
  auto kind = [&](int c) {
    const litehtml::css_length& width = grid.column(c).css_width;
    return width.is_predefined()                             ? kAuto
           : width.units() == litehtml::css_units_percentage ? kPercentage
                                                             : kFixed;
  };
  int total = 0;
  bool present[3] = {false, false, false};
  for (int c = 0; c < count; ++c) {
    total += grid.column(c).width;
    present[kind(c)] = true;
  }
  // The room goes to the automatic columns, else to those of a fixed
  // width, else to the percentage ones.
  const Kind taker = present[kAuto]    ? kAuto
                     : present[kFixed] ? kFixed
                                       : kPercentage;
  std::vector<int> widths(static_cast<size_t>(count), 0);
  int given = 0;
  int weights = 0;
  int takers = 0;
  for (int c = 0; c < count; ++c) {
    const litehtml::table_column& column = grid.column(c);
    widths[c] =
        kind(c) == kAuto
            ? column.max_width
            : std::max(column.css_width.calc_percent(total), column.min_width);
    given += widths[c];
    if (kind(c) == taker) {
      weights += widths[c];
      ++takers;
    }
  }
  // With a total of 400, an automatic column whose content takes 100 and a fixed one of 100, 200
  // are left; the automatic column takes them all and the result is 300 and 100.
  const int extra = total - given;
  if (extra <= 0) {
    return {};
  }
  for (int c = 0; c < count; ++c) {
    if (kind(c) == taker) {
      // In proportion to what each has: an extra of 90 over columns of 100 and 200 gives 30 and
      // 60. Columns that all have 0 share equally, which also avoids a division by 0.
      const int share = weights > 0
                            ? static_cast<int>(static_cast<double>(extra) *
                                               widths[c] / weights)
                            : extra / takers;
      widths[c] += share;
      given += share;
    }
  }
  // What rounding left goes to the taking columns from the first.
  for (int c = 0; given < total; c = (c + 1) % count) {
    // The loop ends because `taker` is a kind seen among the columns, so every turn through them
    // hands out at least one pixel.
    if (kind(c) == taker) {
      ++widths[c];
      ++given;
    }
  }
  bool same = true;
  for (int c = 0; c < count; ++c) {
    // A difference of one pixel is put down to rounding.
    same = same && std::abs(widths[c] - grid.column(c).width) <= 1;
  }
  if (same) {
    return {};
  }
  return widths;
}

// Has to be paired with RestoreWidths on the same vector; until then the elements keep their
// automatic widths.
void RelaxPercentageWidths(const litehtml::element& box,
                           std::vector<RelaxedWidth>* relaxed) {
  Relax(box, relaxed, 0);
}

void RestoreWidths(std::vector<RelaxedWidth>* relaxed) {
  for (RelaxedWidth& each : *relaxed) {
    each.element->set_css_width(each.width);
  }
  // Emptied so the vector can serve another round and a second call changes nothing.
  relaxed->clear();
}

// The match is exact, and the inline forms count as the block ones: what differs is how the box
// sits among its neighbours, not how its items are laid.
ContainerKind ContainerKindOf(const litehtml::element& element) {
  const char* display = element.get_style_property("display", false, "");
  if (!display) {
    return ContainerKind::kNone;
  }
  const std::string_view text(display);
  if (text == "flex" || text == "inline-flex") {
    return ContainerKind::kFlex;
  }
  if (text == "grid" || text == "inline-grid") {
    return ContainerKind::kGrid;
  }
  return ContainerKind::kNone;
}

// `preferred_width` is set in every case, to 0 when the box is no container. `min_height` matters
// to flex alone; the grid does not take it.
int LayContainerItems(litehtml::element& container,
                      ContainerKind kind,
                      int content_width,
                      std::optional<int> definite_height,
                      std::optional<int> min_height,
                      int* preferred_width) {
  *preferred_width = 0;
  if (kind == ContainerKind::kFlex) {
    return LayFlex(container, content_width, definite_height, min_height,
                   preferred_width);
  }
  if (kind == ContainerKind::kGrid) {
    return LayGrid(container, content_width, definite_height, preferred_width);
  }
  return 0;
}

namespace {

// The direction of a word's first strong character: 1 left to right, -1
// right to left (Hebrew, Arabic and their neighbours), 0 for none (digits,
// punctuation, an inline block).
int StrongDirection(const litehtml::element::ptr& item) {
  if (item->is_white_space()) {
    return 0;
  }
  std::string text;
  item->get_text(text);
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // ASCII letters decide at once; digits, punctuation and spaces are passed over until a letter
    // turns up.
    if (c < 0x80) {
      if (std::isalpha(c)) {
        return 1;
      }
      ++i;
      continue;
    }
    // The code point of a UTF-8 sequence.
    const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // The mask keeps the payload bits of the lead byte, five for a length of 2, four for 3, three
    // for 4. The bytes D7 90 give 0x17 shifted by 6 plus 0x10, which is U+05D0, a Hebrew letter,
    // so the result is -1. A stray continuation byte becomes 0 and is skipped.
    uint32_t point = length == 1 ? 0 : c & (0x7F >> length);
    // The second test stops a sequence cut off by the end of the text from reading past it.
    for (int k = 1; k < length && i + k < text.size(); ++k) {
      point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    i += length;
    if ((point >= 0x0590 && point <= 0x08FF) ||
        (point >= 0xFB1D && point <= 0xFDFF) ||
        (point >= 0xFE70 && point <= 0xFEFF) ||
        (point >= 0x10800 && point <= 0x10FFF) ||
        (point >= 0x1E800 && point <= 0x1EFFF)) {
      return -1;
    }
    // Letters of the other scripts (not the punctuation and symbols).
    if ((point >= 0x00C0 && point <= 0x058F && point != 0x00D7 &&
         point != 0x00F7) ||
        (point >= 0x0900 && point <= 0x1FFF) ||
        (point >= 0x3040 && point <= 0xD7FF) ||
        (point >= 0xF900 && point <= 0xFB1C)) {
      return 1;
    }
  }
  return 0;
}

// Mirrors items [begin, end) across the span their visible ones take.
void MirrorSpan(const litehtml::elements_vector& items,
                size_t begin,
                size_t end) {
  int left = std::numeric_limits<int>::max();
  int right = std::numeric_limits<int>::min();
  for (size_t i = begin; i < end; ++i) {
    // White space does not widen the span, so a trailing space cannot push the words off the edge;
    // it is still moved with the rest below.
    if (!items[i]->is_white_space()) {
      left = std::min(left, items[i]->left());
      right = std::max(right, items[i]->right());
    }
  }
  // Also taken when nothing in the range is visible, since left and right then keep their starting
  // extremes.
  if (left >= right) {
    return;
  }
  for (size_t i = begin; i < end; ++i) {
    const litehtml::element::ptr& item = items[i];
    // Puts each item as far from the right edge as it was from the left: in a span from 0 to 100,
    // an item from 10 to 30 moves by 60 and ends at 70 to 90.
    item->get_position().x += left + right - item->left() - item->right();
  }
}

}  // namespace

namespace {

// The engine's own cells keep their lines to themselves.
struct LinesOf : litehtml::html_tag {
  // Naming the protected member through the derived struct is what the language allows; the
  // resulting pointer belongs to html_tag and so works on any tag. No LinesOf object is created.
  static const litehtml::box::vector& Of(const litehtml::html_tag& tag) {
    return tag.*(&LinesOf::m_boxes);
  }
};

}  // namespace

void MirrorCells(litehtml::table_grid& grid, int width) {
  for (int row = 0; row < grid.rows_count(); ++row) {
    for (int column = 0; column < grid.cols_count(); ++column) {
      litehtml::table_cell* cell = grid.cell(column, row);
      // A spanning cell stands in the grid once per place it takes.
      if (!cell || !cell->el ||
          (column > 0 && grid.cell(column - 1, row) &&
           grid.cell(column - 1, row)->el == cell->el) ||
          (row > 0 && grid.cell(column, row - 1) &&
           grid.cell(column, row - 1)->el == cell->el)) {
        // Mirroring the same element twice would put it back where it was.
        continue;
      }
      const litehtml::element::ptr& el = cell->el;
      // Moves the cell to the mirrored place in the table: in a width of 500, a cell from 0 to 200
      // goes to 300 to 500.
      el->get_position().x += width - el->right() - el->left();
      // A cell is the engine's own element, not one that mirrors its
      // lines itself.
      const auto* tag = dynamic_cast<const litehtml::html_tag*>(el.get());
      if (tag && IsRightToLeft(*el) && !dynamic_cast<SizedItem*>(el.get())) {
        litehtml::elements_vector items;
        for (const litehtml::box::ptr& line : LinesOf::Of(*tag)) {
          if (line->get_type() == litehtml::box_line) {
            items.clear();
            line->get_elements(items);
            MirrorLine(items);
          }
        }
      }
    }
  }
}

void MirrorLine(const litehtml::elements_vector& items) {
  // Turns the whole line round first, so the words read from the right, and then turns each
  // left-to-right run back. Words A b c D, 10 wide each, with A and D right to left, go from 0,
  // 10, 20, 30 to 30, 20, 10, 0; turning b and c back gives 30, 10, 20, 0.
  MirrorSpan(items, 0, items.size());
  // Each run from a left-to-right word to the last one before a
  // right-to-left word turns back.
  size_t run = items.size();
  size_t last = 0;
  for (size_t i = 0; i <= items.size(); ++i) {
    // The extra turn past the end acts as a right-to-left word, which closes a run still open
    // there. `run` equal to items.size() means none is open.
    const int direction = i < items.size() ? StrongDirection(items[i]) : -1;
    if (direction > 0) {
      if (run == items.size()) {
        run = i;
      }
      // Words without a direction neither close the run nor extend it: punctuation between two
      // left-to-right words turns back with them, punctuation after the last one does not.
      last = i;
    } else if (direction < 0 && run != items.size()) {
      if (last > run) {
        MirrorSpan(items, run, last + 1);
      }
      run = items.size();
    }
  }
}

// Gives each run of bare text in a container a box of its own, so it can be laid out as one item:
// text, a bold element and more text become a div, the element and another div. The result is a
// new list in the same order.
litehtml::elements_vector WithTextRunsWrapped(
    const std::shared_ptr<litehtml::element>& container,
    const litehtml::elements_vector& children) {
  auto is_text = [](const element::ptr& child) {
    // Text and white space elements have an empty tag name, which is how they are told from tags
    // here.
    return child && !child->is_comment() && !child->get_tagName()[0];
  };
  // The usual case of no bare text returns the children as they are, without creating any box.
  if (std::none_of(children.begin(), children.end(),
                   [&](const element::ptr& child) {
                     return is_text(child) && !child->is_white_space();
                   })) {
    return children;
  }
  litehtml::elements_vector laid;
  litehtml::elements_vector run;
  auto close = [&]() {
    const bool has_text = std::any_of(
        run.begin(), run.end(),
        [](const element::ptr& child) { return !child->is_white_space(); });
    // White space alone gets no box, which would count as an item and take a gap; it is passed on
    // as it came, and ItemsOf skips it.
    if (!has_text) {
      laid.insert(laid.end(), run.begin(), run.end());
    } else {
      auto box = std::make_shared<BoxLayoutElement<litehtml::el_div>>(
          container->get_document());
      box->set_tagName("div");
      // The parent has to be set before parse_styles, since the box takes its inherited values,
      // such as font and colour, from the container.
      box->parent(container);
      for (const element::ptr& child : run) {
        box->appendChild(child);
      }
      box->parse_styles(false);
      laid.push_back(box);
    }
    run.clear();
  };
  for (const element::ptr& child : children) {
    if (is_text(child)) {
      run.push_back(child);
      continue;
    }
    // The run is closed before the child is added, which keeps the document order.
    close();
    laid.push_back(child);
  }
  // Text at the very end has no element after it to close its run.
  close();
  return laid;
}

}  // namespace blink
