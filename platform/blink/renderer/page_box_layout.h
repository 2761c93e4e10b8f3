#ifndef PLATFORM_BLINK_RENDERER_PAGE_BOX_LAYOUT_H_
#define PLATFORM_BLINK_RENDERER_PAGE_BOX_LAYOUT_H_

#include <litehtml.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/blink/renderer/page_css_math.h"

namespace blink {

// How an element lays out its children, by its `display` as written: the
// layout engine knows only block, inline and table formatting, so flex and
// grid containers are laid out here, after the engine has laid them out as
// blocks.
enum class ContainerKind { kNone, kFlex, kGrid };

ContainerKind ContainerKindOf(const litehtml::element& element);

// Whether `element` lays its content out right to left: the cascade gives
// each right-to-left element its `direction` (no other element has one).
inline bool IsRightToLeft(const litehtml::element& element) {
  const char* value = element.get_style_property("direction", false, nullptr);
  return value && std::strncmp(value, "rtl", 3) == 0;
}

// What a flex or grid container needs of an item it sizes: a layout of the
// item with its margin box `outer_width` wide whatever its own width says
// (and its border box `height` tall when given).
class SizedItem {
 public:
  virtual int RenderSized(int x,
                          int y,
                          int outer_width,
                          std::optional<int> height) = 0;

  // The offset of the item's first line's baseline from the top of its
  // border box as last laid out; nullopt for none.
  virtual std::optional<int> FirstBaseline() = 0;

 protected:
  ~SizedItem() = default;
};

// An absolute or fixed box placed between both its insets on an axis
// keeps its own size on that axis where it has one (a replaced box's from
// its content, any box's from a definite width or height), not the room
// between the insets: auto margins share what is left, else the end inset
// gives way.
class OwnSizeBox {
 public:
  // `block_width` and `block_height` are of the padding box of the
  // containing block the engine placed the box in.
  virtual void KeepOwnSize(int block_width, int block_height) = 0;

 protected:
  ~OwnSizeBox() = default;
};

// How much of `room` (what the box leaves between its insets) the start
// margin takes, with `start` and `end` the margins as laid out (each 0 when
// auto): auto margins share it equally (the start one never below 0 when
// `clamp`), one auto margin takes what the other leaves, and with none the
// start margin stands (`end_wins`: the end one does, as right-to-left).
inline int StartMarginBetweenInsets(int room,
                                    int start,
                                    int end,
                                    bool start_auto,
                                    bool end_auto,
                                    bool end_wins,
                                    bool clamp) {
  if (start_auto && end_auto) {
    const int half = room / 2;
    if (clamp && half < 0) {
      return end_wins ? room : 0;
    }
    return half;
  }
  if (start_auto || (!end_auto && end_wins)) {
    return room - end;
  }
  return start;
}

// A box of the layout engine's kind `Base` as OwnSizeBox gives; a replaced
// one (`kReplaced`) has its own size even where its width or height is auto.
template <class Base, bool kReplaced = true>
class OwnSizeBetweenInsets : public Base, public OwnSizeBox {
 public:
  using Base::Base;

  int render(int x, int y, int max_width, bool second_pass) override {
    const int width = Base::render(x, y, max_width, second_pass);
    own_width_ = this->m_pos.width;
    own_height_ = this->m_pos.height;
    return width;
  }

  // The engine stretches an absolute box between its insets (a percentage
  // size it centres itself).
  void KeepOwnSize(int block_width, int block_height) override {
    if ((this->m_el_position != litehtml::element_position_absolute &&
         this->m_el_position != litehtml::element_position_fixed) ||
        own_width_ < 0) {
      return;
    }
    const litehtml::css_offsets& insets = this->m_css_offsets;
    const litehtml::css_margins& css = this->m_css_margins;
    litehtml::margins& margins = this->m_margins;
    if (this->m_el_position == litehtml::element_position_fixed) {
      litehtml::position client;
      this->get_document()->container()->get_client_rect(client);
      block_width = client.width;
      block_height = client.height;
    }
    // A percentage size the engine centred between the insets stands
    // where it would stretch, unless both margins are auto.
    bool keep_width = Kept(this->m_css_width);
    bool keep_height = Kept(this->m_css_height);
    if (Centred(this->m_css_width, insets.left, insets.right, css.left,
                css.right)) {
      keep_width = true;
      const int room = block_width - Length(insets.left, block_width) -
                       Length(insets.right, block_width) - margins.left -
                       margins.right - this->m_padding.width() -
                       this->m_borders.width();
      own_width_ = this->m_pos.width;
      this->m_pos.x -= (room - own_width_) / 2;
      this->m_pos.width = room;
    }
    if (Centred(this->m_css_height, insets.top, insets.bottom, css.top,
                css.bottom)) {
      keep_height = true;
      const int room = block_height - Length(insets.top, block_height) -
                       Length(insets.bottom, block_height) - margins.top -
                       margins.bottom - this->m_padding.height() -
                       this->m_borders.height();
      own_height_ = this->m_pos.height;
      this->m_pos.y -= (room - own_height_) / 2;
      this->m_pos.height = room;
    }
    const bool border_box =
        this->m_box_sizing == litehtml::box_sizing_border_box;
    bool resized = false;
    if (keep_width && !insets.left.is_predefined() &&
        !insets.right.is_predefined()) {
      own_width_ = Limited(
          own_width_, this->m_css_min_width, this->m_css_max_width,
          border_box ? this->m_padding.width() + this->m_borders.width() : 0);
      const litehtml::element::ptr block = this->parent();
      const int room =
          this->m_pos.width + margins.left + margins.right - own_width_;
      const int left = StartMarginBetweenInsets(
          room, margins.left, margins.right, css.left.is_predefined(),
          css.right.is_predefined(), block && IsRightToLeft(*block), true);
      this->m_pos.x += left - margins.left;
      margins.left = left;
      margins.right = room - left;
      resized = this->m_pos.width != own_width_;
      this->m_pos.width = own_width_;
    }
    if (keep_height && !insets.top.is_predefined() &&
        !insets.bottom.is_predefined()) {
      own_height_ = Limited(
          own_height_, this->m_css_min_height, this->m_css_max_height,
          border_box ? this->m_padding.height() + this->m_borders.height() : 0);
      const int room =
          this->m_pos.height + margins.top + margins.bottom - own_height_;
      const int top = StartMarginBetweenInsets(
          room, margins.top, margins.bottom, css.top.is_predefined(),
          css.bottom.is_predefined(), false, false);
      this->m_pos.y += top - margins.top;
      margins.top = top;
      margins.bottom = room - top;
      resized = resized || this->m_pos.height != own_height_;
      this->m_pos.height = own_height_;
    }
    if (resized) {
      // Its own absolute boxes were placed in the stretched box.
      this->render_positioned(litehtml::render_all);
    }
  }

 private:
  static bool Kept(const litehtml::css_length& size) {
    return size.units() != litehtml::css_units_percentage &&
           (kReplaced || !size.is_predefined());
  }

  static bool Centred(const litehtml::css_length& size,
                      const litehtml::css_length& start,
                      const litehtml::css_length& end,
                      const litehtml::css_length& start_margin,
                      const litehtml::css_length& end_margin) {
    return size.units() == litehtml::css_units_percentage &&
           !start.is_predefined() && !end.is_predefined() &&
           !(start_margin.is_predefined() && end_margin.is_predefined());
  }

  int Length(const litehtml::css_length& length, int of) const {
    return this->get_document()->cvt_units(
        const_cast<litehtml::css_length&>(length), this->get_font_size(), of);
  }

  // `size` (of the content box) within the box's limits given in lengths
  // (the engine's second layout between the insets leaves them out);
  // `extras` is what the limits count beyond the content box.
  int Limited(int size,
              const litehtml::css_length& min,
              const litehtml::css_length& max,
              int extras) const {
    const auto length = [this](const litehtml::css_length& limit) {
      return Length(limit, 0);
    };
    const auto given = [](const litehtml::css_length& limit) {
      return !limit.is_predefined() &&
             limit.units() != litehtml::css_units_percentage;
    };
    if (given(max)) {
      size = std::min(size, length(max) - extras);
    }
    if (given(min)) {
      size = std::max(size, length(min) - extras);
    }
    return std::max(size, 0);
  }

  int own_width_ = -1;
  int own_height_ = -1;
};

// The alignment of a header cell's content (the cell's and what inherits
// it): centred unless an alignment other than `start` reaches the cell
// from its table or row. Nullopt for an element with an alignment of its
// own.
inline std::optional<litehtml::text_align> HeaderCellAlignment(
    litehtml::element& element) {
  constexpr char kHeaderCentre[] = "-internal-center";
  const char* own = element.get_style_property("text-align", true, nullptr);
  if (!own || std::strcmp(own, kHeaderCentre) != 0) {
    return std::nullopt;
  }
  std::shared_ptr<litehtml::element> cell = element.shared_from_this();
  while (cell->parent()) {
    const char* given = cell->get_style_property("text-align", false, nullptr);
    if (given && std::strcmp(given, kHeaderCentre) == 0) {
      break;
    }
    cell = cell->parent();
  }
  std::shared_ptr<litehtml::element> row = cell->parent();
  const char* outer =
      row ? row->get_style_property("text-align", true, nullptr) : nullptr;
  const std::string_view value = outer ? outer : "start";
  if (value == "right" || value == "end") {
    return litehtml::text_align_right;
  }
  if (value == "left") {
    return litehtml::text_align_left;
  }
  if (value == "justify") {
    return litehtml::text_align_justify;
  }
  return litehtml::text_align_center;
}

// An absolute or fixed box whose height only its top and bottom insets
// give: the engine sets that height once the box is laid out.
class InsetHeightBox {
 public:
  virtual void TakeInsetHeight() = 0;

 protected:
  ~InsetHeightBox() = default;
};

// Applies KeepOwnSize to the positioned boxes `positioned` just placed.
inline void KeepOwnSizes(const litehtml::elements_vector& positioned,
                         int block_width,
                         int block_height) {
  for (const litehtml::element::ptr& element : positioned) {
    if (auto* box = dynamic_cast<OwnSizeBox*>(element.get())) {
      box->KeepOwnSize(block_width, block_height);
    }
    if (auto* box = dynamic_cast<InsetHeightBox*>(element.get())) {
      box->TakeInsetHeight();
    }
  }
}

// Lays the in-flow children of `container` (just laid out as a block, its
// content box `content_width` wide) as flex or grid items, each placed in
// the container's content box. Returns the content height they take;
// `definite_height` is the container's own content height when its style
// fixes one, `min_height` its minimum. `preferred_width` gets the content width
// the items would take unconstrained (for shrink-to-fit containers).
int LayContainerItems(litehtml::element& container,
                      ContainerKind kind,
                      int content_width,
                      std::optional<int> definite_height,
                      std::optional<int> min_height,
                      int* preferred_width);

// A width a shrink-to-fit box set aside while it measured its content.
struct RelaxedWidth {
  std::shared_ptr<litehtml::element> element;
  litehtml::css_length width;
};

// Sets the percentage widths among `box`'s in-flow descendants (through
// blocks of an automatic or percentage width) to auto, adding each to
// `relaxed`: what its content asks for is what the box shrinks to, as a
// percentage of the box's own width cannot size it.
void RelaxPercentageWidths(const litehtml::element& box,
                           std::vector<RelaxedWidth>* relaxed);
void RestoreWidths(std::vector<RelaxedWidth>* relaxed);

// How far the widest of `lines` (just laid out) reaches into its box: the
// engine's own measure of a box's content leaves out the padding, border
// and margin of the inline boxes closing its lines.
int InlineContentWidth(const litehtml::box::vector& lines);

// The columns' widths of a table the engine just laid out wider than its
// columns' content, the room over it shared by the automatic columns in
// proportion to their widest content, the others keeping their own width
// (without automatic columns, by those of a fixed width in proportion to
// it, else by the percentage ones): the engine may give it all to one.
// Empty where the engine's widths stand.
std::vector<int> SharedColumnWidths(litehtml::table_grid& grid);

// Places each cell of `grid` (a table `width` wide, laid out left to
// right) where its mirror image across the table stands.
void MirrorCells(litehtml::table_grid& grid, int width);

// Mirrors `items` (one line's boxes, in the order of the text) across the
// span their visible ones take: a right-to-left line. Runs of
// left-to-right words in it (with the spaces and numbers between them)
// keep their own order, as one right-to-left word does its letters'.
void MirrorLine(const litehtml::elements_vector& items);

// `children` of a flex or grid container with each run of text in an
// anonymous block, as those containers make text runs items of their own.
litehtml::elements_vector WithTextRunsWrapped(
    const std::shared_ptr<litehtml::element>& container,
    const litehtml::elements_vector& children);

// Whether `element` is the engine's box of a ::before or ::after.
inline bool IsPseudoBox(const litehtml::element::ptr& element) {
  const char* name = element ? element->get_tagName() : nullptr;
  return name && (std::string_view(name) == "::before" ||
                  std::string_view(name) == "::after");
}

// While it lives, the engine's ::before and ::after boxes are out of
// `children`: the engine made them before styling their siblings, and
// counted them as siblings (`h1 ~ p`, `* + *`, `:first-child` matched
// where no element stands), which a page's generated content never is.
class PseudoBoxesHidden {
 public:
  explicit PseudoBoxesHidden(const litehtml::elements_vector& children)
      : children_(const_cast<litehtml::elements_vector&>(children)) {
    if (!children_.empty() && IsPseudoBox(children_.front())) {
      before_ = children_.front();
      children_.erase(children_.begin());
    }
    if (!children_.empty() && IsPseudoBox(children_.back())) {
      after_ = children_.back();
      children_.pop_back();
    }
  }
  PseudoBoxesHidden(const PseudoBoxesHidden&) = delete;
  PseudoBoxesHidden& operator=(const PseudoBoxesHidden&) = delete;
  ~PseudoBoxesHidden() {
    if (before_) {
      children_.insert(children_.begin(), before_);
    }
    if (after_) {
      children_.push_back(after_);
    }
  }

 private:
  litehtml::elements_vector& children_;
  litehtml::element::ptr before_;
  litehtml::element::ptr after_;
};

// While a right-to-left list item draws itself, its content box in the
// view: the engine puts an outside marker on the left of it, the paint
// mirrors it across the box onto the right.
class RightToLeftMarker {
 public:
  RightToLeftMarker(litehtml::element& item, bool rtl, int x, int y) {
    if (rtl && item.get_display() == litehtml::display_list_item) {
      box_ = item.get_position();
      box_.x += x;
      box_.y += y;
      previous_ = current_;
      current_ = &box_;
      active_ = true;
    }
  }
  RightToLeftMarker(const RightToLeftMarker&) = delete;
  RightToLeftMarker& operator=(const RightToLeftMarker&) = delete;
  ~RightToLeftMarker() {
    if (active_) {
      current_ = previous_;
    }
  }

  // The box a marker being drawn mirrors across; null for none.
  static const litehtml::position* Box() { return current_; }

 private:
  static inline thread_local const litehtml::position* current_ = nullptr;
  litehtml::position box_;
  const litehtml::position* previous_ = nullptr;
  bool active_ = false;
};

// An element of the layout engine's kind `Base` that lays its children out
// as a flex or grid container when its display says so, and is blockified
// as the item of one.
template <class Base>
class BoxLayoutElement : public Base, public SizedItem, public InsetHeightBox {
 public:
  using Base::Base;

  // Sibling and child-position selectors see elements only.
  litehtml::element::ptr find_adjacent_sibling(
      const litehtml::element::ptr& el,
      const litehtml::css_selector& selector,
      bool apply_pseudo,
      bool* is_pseudo) override {
    PseudoBoxesHidden hidden(this->m_children);
    return Base::find_adjacent_sibling(el, selector, apply_pseudo, is_pseudo);
  }
  litehtml::element::ptr find_sibling(const litehtml::element::ptr& el,
                                      const litehtml::css_selector& selector,
                                      bool apply_pseudo,
                                      bool* is_pseudo) override {
    PseudoBoxesHidden hidden(this->m_children);
    return Base::find_sibling(el, selector, apply_pseudo, is_pseudo);
  }
  bool is_nth_child(const litehtml::element::ptr& el,
                    int num,
                    int off,
                    bool of_type) const override {
    PseudoBoxesHidden hidden(this->m_children);
    return Base::is_nth_child(el, num, off, of_type);
  }
  bool is_nth_last_child(const litehtml::element::ptr& el,
                         int num,
                         int off,
                         bool of_type) const override {
    PseudoBoxesHidden hidden(this->m_children);
    return Base::is_nth_last_child(el, num, off, of_type);
  }
  bool is_only_child(const litehtml::element::ptr& el,
                     bool of_type) const override {
    PseudoBoxesHidden hidden(this->m_children);
    return Base::is_only_child(el, of_type);
  }

  void parse_styles(bool is_reparse) override {
    // The element's own declarations are complete once its style parse
    // starts (its inline style comes first): answers are kept from then.
    inherited_.clear();
    styled_ = true;
    Base::parse_styles(is_reparse);
    TakeMathLengths();
    rtl_ = IsRightToLeft(*this);
    {
      std::shared_ptr<litehtml::element> parent = this->parent();
      in_rtl_ = parent && IsRightToLeft(*parent);
    }
    TakeNumberLineHeight();
    BoundHugeRadii();
    if (std::optional<litehtml::text_align> align =
            HeaderCellAlignment(*this)) {
      this->m_text_align = *align;
    }
    kind_ = ContainerKindOf(*this);
    if (kind_ != ContainerKind::kNone) {
      const char* display = this->get_style_property("display", false, "");
      const bool inline_level = display && display[0] == 'i';
      this->m_display = inline_level ? litehtml::display_inline_block
                                     : litehtml::display_block;
      if (!is_reparse) {
        this->m_children =
            WithTextRunsWrapped(this->shared_from_this(), this->m_children);
      }
    }
    std::shared_ptr<litehtml::element> parent = this->parent();
    if (parent && ContainerKindOf(*parent) != ContainerKind::kNone &&
        (this->m_display == litehtml::display_inline ||
         this->m_display == litehtml::display_inline_block ||
         this->m_display == litehtml::display_inline_table)) {
      this->m_display = this->m_display == litehtml::display_inline_table
                            ? litehtml::display_table
                            : litehtml::display_block;
    }
  }

  void apply_stylesheet(const litehtml::css& stylesheet) override {
    inherited_.clear();
    styled_ = false;
    Base::apply_stylesheet(stylesheet);
  }

  void refresh_styles() override {
    inherited_.clear();
    styled_ = false;
    Base::refresh_styles();
  }

  // An inherited property is asked of every ancestor in turn, each by a
  // map lookup through a new string, for each descendant: each element
  // keeps the answers it gave once its declarations are complete.
  const char* get_style_property(const char* name,
                                 bool inherited,
                                 const char* def = nullptr) const override {
    if (!inherited || !styled_ || !name) {
      return Base::get_style_property(name, inherited, def);
    }
    auto known = inherited_.find(name);
    if (known == inherited_.end() || known->second.name != name) {
      // A name at an address seen before with another text is asked anew.
      const char* value = Base::get_style_property(name, true, nullptr);
      known =
          inherited_.insert_or_assign(name, InheritedAnswer{name, value}).first;
    }
    return known->second.value ? known->second.value : def;
  }

  void render_positioned(litehtml::render_type type) override {
    Base::render_positioned(type);
    KeepOwnSizes(this->m_positioned,
                 this->m_pos.width + this->m_padding.width(),
                 this->m_pos.height + this->m_padding.height());
  }

  // A flex or grid container's items are placed again in the height its
  // insets gave it (a dialog centred in an overlay over the whole view).
  void TakeInsetHeight() override {
    if (kind_ == ContainerKind::kNone ||
        (this->m_el_position != litehtml::element_position_absolute &&
         this->m_el_position != litehtml::element_position_fixed) ||
        !this->m_css_height.is_predefined() ||
        this->m_css_offsets.top.is_predefined() ||
        this->m_css_offsets.bottom.is_predefined() ||
        this->m_pos.height == laid_height_) {
      return;
    }
    int preferred = 0;
    LayContainerItems(*this, kind_, this->m_pos.width, this->m_pos.height,
                      std::nullopt, &preferred);
  }

  int render(int x, int y, int max_width, bool second_pass) override {
    const int width = RenderBox(x, y, max_width, second_pass);
    if (rtl_) {
      MirrorLines();
    }
    if (in_rtl_) {
      GiveWayLeft(max_width);
    }
    return width;
  }

  // Whether the element lays its content out right to left.
  bool RightToLeft() const { return rtl_; }

  int RenderBox(int x, int y, int max_width, bool second_pass) {
    if (!math_.empty() && !sized_) {
      ResolveMathLengths(static_cast<float>(max_width));
    }
    if (second_pass && relaxed_) {
      // The engine lays the box out again at the width it measured: the
      // percentages are of that width.
      RestoreWidths(relaxed_);
      relaxed_ = nullptr;
    } else if (!second_pass && !relaxed_ && ShrinksToFit()) {
      std::vector<RelaxedWidth> relaxed;
      RelaxPercentageWidths(*this, &relaxed);
      if (!relaxed.empty()) {
        relaxed_ = &relaxed;
        int width = LayOut(x, y, max_width, false);
        if (relaxed_) {
          // The content took all the room: laid out as written.
          RestoreWidths(relaxed_);
          relaxed_ = nullptr;
          width = LayOut(x, y, max_width, false);
        }
        return width;
      }
    }
    return LayOut(x, y, max_width, second_pass);
  }

  int LayOut(int x, int y, int max_width, bool second_pass) {
    const BorderBoxHeight border_box(this, max_width);
    const PercentOfContentWidth percent_width(this, max_width);
    if (kind_ == ContainerKind::kNone) {
      if (this->m_display == litehtml::display_table ||
          this->m_display == litehtml::display_inline_table) {
        return LayTable(x, y, max_width, second_pass);
      }
      const bool shrinks = ShrinksToFit();
      if (!second_pass) {
        room_ = max_width;
        wrapped_ = false;
      } else if (shrinks && room_ >= 0 &&
                 LinesWrapped(this->m_boxes,
                              room_ - this->content_margins_width())) {
        // Content wider than the room takes all of it (the engine would
        // shrink the box to its widest wrapped line).
        max_width = room_;
        wrapped_ = true;
      } else if (shrinks) {
        // Laid out again at the width the engine measured: room enough for
        // the lines as they were.
        max_width = std::max(max_width, InlineContentWidth(this->m_boxes) +
                                            this->content_margins_width());
      }
      const int width = Base::render(x, y, max_width, second_pass);
      KeepMarginsInside(max_width);
      KeepHeightLimits();
      if (!second_pass && wrapped_) {
        wrapped_ = false;
        this->m_pos.width = std::max(this->m_pos.width,
                                     max_width - this->content_margins_width());
        return std::max(width, max_width);
      }
      const int lines = InlineContentWidth(this->m_boxes);
      if (shrinks && lines > this->m_pos.width &&
          this->m_css_max_width.is_predefined()) {
        this->m_pos.width =
            std::min(lines, max_width - this->content_margins_width());
      }
      return std::max(
          width, std::min(lines + this->content_margins_width(), max_width));
    }
    // The engine lays out the container's own box alone: its children are
    // laid out here, once.
    litehtml::elements_vector children;
    children.swap(this->m_children);
    int width = Base::render(x, y, max_width, second_pass);
    children.swap(this->m_children);
    std::optional<int> definite;
    if (!this->m_css_height.is_predefined()) {
      definite = this->m_pos.height;
    }
    std::optional<int> min_height;
    if (!this->m_css_min_height.is_predefined() &&
        this->m_css_min_height.units() != litehtml::css_units_percentage) {
      min_height = this->get_document()->cvt_units(this->m_css_min_height,
                                                   this->get_font_size(), 0);
      if (this->m_box_sizing == litehtml::box_sizing_border_box) {
        *min_height -= this->m_padding.height() + this->m_borders.height();
      }
    }
    int preferred = 0;
    const bool shrinks = this->m_css_width.is_predefined() &&
                         (this->m_display == litehtml::display_inline_block ||
                          this->m_float != litehtml::float_none);
    if (shrinks) {
      // The engine sizes the box by the content it was shown (none): the
      // items take the room given, then the box takes what they need of
      // it, and they are laid out again at that width.
      int room = std::max(max_width - this->content_margins_width(), 0);
      if (!this->m_css_max_width.is_predefined()) {
        room = std::min(room, this->m_css_max_width.calc_percent(max_width));
      }
      this->m_pos.width = room;
    }
    int used = LayContainerItems(*this, kind_, this->m_pos.width, definite,
                                 min_height, &preferred);
    if (shrinks && preferred < this->m_pos.width) {
      this->m_pos.width =
          std::max(preferred, this->m_css_min_width.calc_percent(max_width));
      used = LayContainerItems(*this, kind_, this->m_pos.width, definite,
                               min_height, &preferred);
    }
    if (!definite) {
      this->m_pos.height = std::max(used, min_height.value_or(0));
    }
    laid_height_ = this->m_pos.height;
    if (shrinks) {
      return this->m_pos.width + this->content_margins_width();
    }
    return std::max(width, preferred + this->content_margins_width());
  }

  // Whether the box starts a new block formatting context, whose
  // children's margins never collapse through its edges.
  bool StartsFormattingContext() const {
    if (this->m_el_position == litehtml::element_position_absolute ||
        this->m_el_position == litehtml::element_position_fixed ||
        this->m_float != litehtml::float_none ||
        this->m_display == litehtml::display_inline_block ||
        this->m_display == litehtml::display_table_cell ||
        this->m_overflow != litehtml::overflow_visible) {
      return true;
    }
    const char* display = this->get_style_property("display", false, "");
    if (display && std::strncmp(display, "flow-root", 9) == 0) {
      return true;
    }
    std::shared_ptr<litehtml::element> parent = this->parent();
    return parent && ContainerKindOf(*parent) != ContainerKind::kNone;
  }

  // The engine collapses the first and last children's margins through
  // every box without a border or padding there: one that starts a
  // formatting context keeps them inside, its own margins as written.
  void KeepMarginsInside(int max_width) {
    if (this->m_boxes.empty() || !StartsFormattingContext()) {
      return;
    }
    const bool auto_height = this->m_css_height.is_predefined();
    bool moved = false;
    const int shift = -this->m_boxes.front()->top();
    if (this->collapse_top_margin() && shift > 0) {
      for (const litehtml::box::ptr& box : this->m_boxes) {
        box->y_shift(shift);
      }
      this->m_margins.top =
          this->m_css_margins.top.is_predefined()
              ? 0
              : this->m_css_margins.top.calc_percent(max_width);
      moved = true;
    }
    if (this->collapse_bottom_margin() &&
        this->m_boxes.back()->bottom_margin() > 0) {
      this->m_margins.bottom =
          this->m_css_margins.bottom.is_predefined()
              ? 0
              : this->m_css_margins.bottom.calc_percent(max_width);
      moved = true;
    }
    if (moved && auto_height) {
      this->m_pos.height =
          std::max(this->m_boxes.back()->bottom(),
                   HeightLimit(this->m_css_min_height).value_or(0));
    }
  }

  // A height limit in pixels of the content box; nullopt for none (or a
  // percentage of a parent without a definite height).
  std::optional<int> HeightLimit(const litehtml::css_length& limit) const {
    if (limit.is_predefined()) {
      return std::nullopt;
    }
    int most = 0;
    if (limit.units() == litehtml::css_units_percentage) {
      std::shared_ptr<litehtml::element> parent = this->parent();
      int of = 0;
      if (!parent || !parent->get_predefined_height(of)) {
        return std::nullopt;
      }
      most = limit.calc_percent(of);
    } else {
      litehtml::css_length length = limit;
      most = this->get_document()->cvt_units(length, this->get_font_size(), 0);
    }
    if (this->m_box_sizing == litehtml::box_sizing_border_box) {
      most -= this->m_padding.height() + this->m_borders.height();
    }
    return std::max(most, 0);
  }

  // The engine keeps a block at least its min-height tall but lets it
  // grow past its max-height: here it is cut to that and its content
  // overflows (the minimum wins over the maximum).
  void KeepHeightLimits() {
    if (this->is_replaced()) {
      return;
    }
    const std::optional<int> most = HeightLimit(this->m_css_max_height);
    if (!most || this->m_pos.height <= *most) {
      return;
    }
    this->m_pos.height =
        std::max(*most, HeightLimit(this->m_css_min_height).value_or(0));
  }

  // The engine's table layout, then again with the columns' widths shared
  // as browsers share them where the engine gave the room to one column;
  // under rtl the columns run from the right.
  int LayTable(int x, int y, int max_width, bool second_pass) {
    const int width = LayTableColumns(x, y, max_width, second_pass);
    if (rtl_ && this->m_grid) {
      MirrorCells(*this->m_grid, this->m_pos.width);
    }
    return width;
  }

  int LayTableColumns(int x, int y, int max_width, bool second_pass) {
    int width = Base::render(x, y, max_width, second_pass);
    litehtml::table_grid* grid = this->m_grid.get();
    const std::vector<int> widths =
        grid ? SharedColumnWidths(*grid) : std::vector<int>();
    if (widths.empty()) {
      return width;
    }
    std::vector<litehtml::css_length> own;
    for (int c = 0; c < grid->cols_count(); ++c) {
      own.push_back(grid->column(c).css_width);
      grid->column(c).css_width.set_value(static_cast<float>(widths[c]),
                                          litehtml::css_units_px);
    }
    width = Base::render(x, y, max_width, second_pass);
    for (int c = 0; c < grid->cols_count(); ++c) {
      grid->column(c).css_width = own[c];
    }
    return width;
  }

  int RenderSized(int x,
                  int y,
                  int outer_width,
                  std::optional<int> height) override {
    if (!math_.empty()) {
      // Percentages of the container's content box, not of the room the
      // container gives the item.
      std::shared_ptr<litehtml::element> parent = this->parent();
      ResolveMathLengths(static_cast<float>(
          parent ? parent->get_position().width : outer_width));
    }
    const litehtml::css_length width = this->m_css_width;
    const litehtml::css_length min_width = this->m_css_min_width;
    const litehtml::css_length own_height = this->m_css_height;
    this->m_css_width.predef(0);
    this->m_css_min_width.predef(0);
    if (height) {
      int inner = *height;
      if (this->m_box_sizing != litehtml::box_sizing_border_box) {
        inner -= this->m_padding.height() + this->m_borders.height();
      }
      this->m_css_height.set_value(static_cast<float>(std::max(inner, 0)),
                                   litehtml::css_units_px);
    }
    sized_ = true;
    const int laid = render(x, y, outer_width, false);
    sized_ = false;
    this->m_css_width = width;
    this->m_css_min_width = min_width;
    this->m_css_height = own_height;
    return laid;
  }

  // The engine takes a given height as the content's whatever the box
  // sizing: while it lays the box out, a border box's height is given as
  // its content's, padding and borders taken off (a percentage of the
  // containing block's height as what it comes to; it stays where that
  // height is not definite). The box sizing stays: the engine sizes a
  // border box's width itself.
  class BorderBoxHeight {
   public:
    BorderBoxHeight(BoxLayoutElement* box, int max_width)
        : box_(box), height_(box->m_css_height) {
      if (box->m_box_sizing != litehtml::box_sizing_border_box ||
          box->m_css_height.is_predefined()) {
        box_ = nullptr;
        return;
      }
      int given = 0;
      if (box->m_css_height.units() == litehtml::css_units_percentage) {
        // The parent, laid out, gives its content height as its own.
        std::shared_ptr<litehtml::element> parent = box->parent();
        int of = 0;
        if (!parent || !parent->get_predefined_height(of)) {
          box_ = nullptr;
          return;
        }
        given = box->m_css_height.calc_percent(of);
      } else {
        given = box->get_document()->cvt_units(box->m_css_height,
                                               box->get_font_size(), 0);
      }
      const int around = box->m_css_padding.top.calc_percent(max_width) +
                         box->m_css_padding.bottom.calc_percent(max_width) +
                         box->m_borders.top + box->m_borders.bottom;
      box->m_css_height.set_value(
          static_cast<float>(std::max(given - around, 0)),
          litehtml::css_units_px);
    }
    BorderBoxHeight(const BorderBoxHeight&) = delete;
    BorderBoxHeight& operator=(const BorderBoxHeight&) = delete;
    ~BorderBoxHeight() {
      if (box_) {
        box_->m_css_height = height_;
      }
    }

   private:
    BoxLayoutElement* box_;
    const litehtml::css_length height_;
  };

  // The engine takes a percentage width of the parent's given width, which
  // under `box-sizing: border-box` holds the parent's padding and borders:
  // while the box lays out, it is given as that share of the parent's
  // content width.
  class PercentOfContentWidth {
   public:
    PercentOfContentWidth(BoxLayoutElement* box, int max_width)
        : box_(box), width_(box->m_css_width) {
      std::shared_ptr<litehtml::element> parent = box->parent();
      if (width_.is_predefined() ||
          width_.units() != litehtml::css_units_percentage || !parent ||
          parent->get_css_width().is_predefined() ||
          std::string_view(parent->get_style_property("box-sizing", false,
                                                      "")) != "border-box") {
        box_ = nullptr;
        return;
      }
      const int content = parent->calc_width(max_width) -
                          parent->padding_left() - parent->padding_right() -
                          parent->border_left() - parent->border_right();
      box->m_css_width.set_value(
          static_cast<float>(width_.calc_percent(std::max(content, 0))),
          litehtml::css_units_px);
    }
    PercentOfContentWidth(const PercentOfContentWidth&) = delete;
    PercentOfContentWidth& operator=(const PercentOfContentWidth&) = delete;
    ~PercentOfContentWidth() {
      if (box_) {
        box_->m_css_width = width_;
      }
    }

   private:
    BoxLayoutElement* box_;
    const litehtml::css_length width_;
  };

  // A flex or grid container in a line sits on its first item's
  // baseline (the engine, seeing no lines in it, would put its bottom
  // there): the distance from its margin box's bottom to that baseline.
  int get_base_line() override {
    const std::optional<int> first =
        kind_ == ContainerKind::kNone ? std::nullopt : FirstBaseline();
    if (!first) {
      return Base::get_base_line();
    }
    return this->height() - this->m_margins.top - *first;
  }

  std::optional<int> FirstBaseline() override {
    if (kind_ != ContainerKind::kNone) {
      // The first item with a baseline gives the container's.
      for (const litehtml::element::ptr& child : this->m_children) {
        auto* sized = dynamic_cast<SizedItem*>(child.get());
        if (!sized ||
            child->get_element_position() ==
                litehtml::element_position_absolute ||
            child->get_element_position() == litehtml::element_position_fixed) {
          continue;
        }
        if (const std::optional<int> inner = sized->FirstBaseline()) {
          return this->m_padding.top + this->m_borders.top + child->top() +
                 child->margin_top() + *inner;
        }
      }
      return std::nullopt;
    }
    if (this->m_boxes.empty()) {
      return std::nullopt;
    }
    litehtml::box& first = *this->m_boxes.front();
    int within = 0;
    if (first.get_type() == litehtml::box_line) {
      within = first.top() + first.height() - first.baseline();
    } else {
      litehtml::elements_vector inside;
      first.get_elements(inside);
      auto* sized =
          inside.empty() ? nullptr : dynamic_cast<SizedItem*>(inside[0].get());
      const std::optional<int> inner =
          sized ? sized->FirstBaseline() : std::nullopt;
      if (!inner) {
        return std::nullopt;
      }
      const litehtml::element& child = *inside[0];
      within = child.top() + child.margin_top() + *inner;
    }
    return this->m_padding.top + this->m_borders.top + within;
  }

 private:
  // A right-to-left element's lines run from the right: each line's
  // boxes (words, spaces, inline blocks) mirrored across the span its
  // visible ones take, which alignment already placed.
  void MirrorLines() {
    litehtml::elements_vector items;
    for (const litehtml::box::ptr& line : this->m_boxes) {
      if (line->get_type() != litehtml::box_line) {
        continue;
      }
      items.clear();
      line->get_elements(items);
      MirrorLine(items);
    }
  }

  // A block in the flow of a right-to-left container whose width and
  // margins ask for more than the room: its left margin gives way (under
  // ltr the engine lets the right one).
  void GiveWayLeft(int room) {
    if (this->m_float != litehtml::float_none ||
        this->m_el_position == litehtml::element_position_absolute ||
        this->m_el_position == litehtml::element_position_fixed ||
        this->m_css_margins.left.is_predefined() ||
        this->m_css_margins.right.is_predefined() ||
        (this->m_display != litehtml::display_block &&
         this->m_display != litehtml::display_list_item &&
         this->m_display != litehtml::display_table)) {
      return;
    }
    std::shared_ptr<litehtml::element> parent = this->parent();
    if (!parent || ContainerKindOf(*parent) != ContainerKind::kNone) {
      return;
    }
    const int excess = room - this->m_pos.width - this->content_margins_width();
    if (excess > 0) {
      this->m_pos.x += excess;
    }
  }

  // Whether the box takes the width of its content, up to the room given.
  bool ShrinksToFit() const {
    if (kind_ != ContainerKind::kNone || !this->m_css_width.is_predefined()) {
      return false;
    }
    return this->m_float != litehtml::float_none ||
           this->m_display == litehtml::display_inline_block ||
           this->m_el_position == litehtml::element_position_absolute ||
           this->m_el_position == litehtml::element_position_fixed;
  }

  // A length the engine cannot read (a math function), resolved by us
  // each time the box is laid out, against the room it is given then.
  struct MathLength {
    litehtml::css_length* length;
    std::string text;
    bool vertical;  // percentages of the containing block's height
    bool zero;      // unresolved, 0 (a minimum) rather than its keyword
  };

  // A unitless line height a hair under a whole pixel of the font size
  // (`calc(1 / 0.75)` kept as 1.3333) takes that pixel, as browsers'
  // finer layout units give it; the engine cuts it a pixel short.
  void TakeNumberLineHeight() {
    if (this->m_lh_predefined) {
      return;
    }
    const char* value = this->get_style_property("line-height", true, nullptr);
    if (!value) {
      return;
    }
    litehtml::css_length length;
    length.fromString(value, "normal");
    if (length.is_predefined() || length.units() != litehtml::css_units_none) {
      return;
    }
    const double height = double{length.val()} * this->m_font_size;
    if (height > 0 && height < 1e7) {
      this->m_line_height = static_cast<int>(std::floor(height + 0.01));
    }
  }

  // A radius past any box (a pill's `2147483647px`) would overflow the
  // engine's whole-pixel corners into negative ones, drawing square
  // corners; past the largest box it is that box's size, which the paint
  // scales down to fit.
  void BoundHugeRadii() {
    constexpr float kLargestRadius = 33554400;
    litehtml::css_border_radius& radius = this->m_css_borders.radius;
    for (litehtml::css_length* length :
         {&radius.top_left_x, &radius.top_left_y, &radius.top_right_x,
          &radius.top_right_y, &radius.bottom_right_x, &radius.bottom_right_y,
          &radius.bottom_left_x, &radius.bottom_left_y}) {
      if (!length->is_predefined() &&
          length->units() != litehtml::css_units_percentage &&
          length->val() > kLargestRadius) {
        length->set_value(kLargestRadius, litehtml::css_units_px);
      }
    }
  }

  void TakeMathLengths() {
    math_.clear();
    const auto take = [this](const char* name, litehtml::css_length& length,
                             bool vertical, bool zero) {
      const char* value = this->get_style_property(name, false, nullptr);
      if (value && IsMathLength(value)) {
        math_.push_back({&length, value, vertical, zero});
      }
    };
    take("width", this->m_css_width, false, false);
    take("min-width", this->m_css_min_width, false, true);
    take("max-width", this->m_css_max_width, false, false);
    take("height", this->m_css_height, true, false);
    take("min-height", this->m_css_min_height, true, true);
    take("max-height", this->m_css_max_height, true, false);
    take("margin-left", this->m_css_margins.left, false, true);
    take("margin-right", this->m_css_margins.right, false, true);
    take("margin-top", this->m_css_margins.top, false, true);
    take("margin-bottom", this->m_css_margins.bottom, false, true);
    take("padding-left", this->m_css_padding.left, false, true);
    take("padding-right", this->m_css_padding.right, false, true);
    take("padding-top", this->m_css_padding.top, false, true);
    take("padding-bottom", this->m_css_padding.bottom, false, true);
    take("left", this->m_css_offsets.left, false, false);
    take("right", this->m_css_offsets.right, false, false);
    take("top", this->m_css_offsets.top, true, false);
    take("bottom", this->m_css_offsets.bottom, true, false);
    if (!math_.empty()) {
      ResolveMathLengths(NAN);
    }
  }

  // Percentages of widths, margins and paddings are of `width`; of
  // heights, of the parent's definite height (none without one).
  void ResolveMathLengths(float width) {
    float height = NAN;
    std::shared_ptr<litehtml::element> parent = this->parent();
    int definite = 0;
    if (!parent) {
      height = MathBasesOf(*this, NAN).viewport_height;
    } else if (parent->get_predefined_height(definite)) {
      height = static_cast<float>(definite);
    }
    for (const MathLength& math : math_) {
      const std::optional<float> px = EvaluateMathLength(
          math.text, MathBasesOf(*this, math.vertical ? height : width));
      if (px) {
        math.length->set_value(*px, litehtml::css_units_px);
      } else if (math.zero) {
        math.length->set_value(0, litehtml::css_units_px);
      } else {
        math.length->predef(0);
      }
    }
  }

  // Whether a line of `boxes` (laid out `room` wide) ended because its
  // next word found no room there, not at a forced break.
  static bool LinesWrapped(const litehtml::box::vector& boxes, int room) {
    for (size_t i = 0; i + 1 < boxes.size(); ++i) {
      if (boxes[i]->get_type() != litehtml::box_line ||
          boxes[i + 1]->get_type() != litehtml::box_line) {
        continue;
      }
      litehtml::elements_vector here;
      litehtml::elements_vector next;
      boxes[i]->get_elements(here);
      boxes[i + 1]->get_elements(next);
      auto word = std::find_if(next.begin(), next.end(),
                               [](const litehtml::element::ptr& el) {
                                 return !el->is_white_space();
                               });
      if (here.empty() || here.back()->is_break() || word == next.end()) {
        continue;
      }
      if (boxes[i]->width() + (*word)->width() > room) {
        return true;
      }
    }
    return false;
  }

  ContainerKind kind_ = ContainerKind::kNone;
  // The content height the container's items were last laid out in.
  int laid_height_ = -1;
  // The room the box's first layout pass had, and whether its lines
  // wrapped there.
  int room_ = -1;
  bool wrapped_ = false;
  // Whether the element, and its parent, lay out right to left.
  bool rtl_ = false;
  bool in_rtl_ = false;
  // The answers to inherited property lookups by the name's address, with
  // the name's text; the value lives in this element's or an ancestor's
  // declarations, which stand until they are styled again.
  struct InheritedAnswer {
    std::string name;
    const char* value = nullptr;
  };
  mutable std::unordered_map<const char*, InheritedAnswer> inherited_;
  bool styled_ = false;
  std::vector<MathLength> math_;
  bool sized_ = false;
  std::vector<RelaxedWidth>* relaxed_ = nullptr;
};

// The root element: the engine places absolute boxes it holds (those
// with no positioned ancestor) against the root's box, where their
// containing block is the initial one, the viewport's size at the
// document's origin.
class RootElement : public litehtml::html_tag {
 public:
  using litehtml::html_tag::html_tag;

  void render_positioned(litehtml::render_type type) override {
    const litehtml::position own = m_pos;
    litehtml::position client;
    get_document()->container()->get_client_rect(client);
    m_pos.width =
        std::max(client.width - m_padding.width() - m_borders.width(), 0);
    m_pos.height =
        std::max(client.height - m_padding.height() - m_borders.height(), 0);
    litehtml::html_tag::render_positioned(type);
    KeepOwnSizes(m_positioned, m_pos.width + m_padding.width(),
                 m_pos.height + m_padding.height());
    m_pos = own;
  }
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_BOX_LAYOUT_H_
