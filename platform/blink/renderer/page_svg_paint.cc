#include "platform/blink/renderer/page_svg_paint.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <litehtml/el_anchor.h>
#include <litehtml/el_body.h>
#include <litehtml/el_div.h>
#include <litehtml/el_para.h>
#include <litehtml/el_table.h>
#include <litehtml/el_td.h>
#include <litehtml/el_tr.h>
#include <v8-isolate.h>
#include <v8-primitive.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/blink/renderer/page_background_layers.h"
#include "platform/blink/renderer/page_box_effects.h"
#include "platform/blink/renderer/page_box_filters.h"
#include "platform/blink/renderer/page_box_layout.h"
#include "platform/blink/renderer/page_box_transforms.h"
#include "platform/blink/renderer/page_control_paint.h"
#include "platform/blink/renderer/page_text_overflow.h"

namespace blink {

namespace {

// A drawing parsed once and painted again while it stays the same (each
// frame of a page paints every drawing in view).
class ParsedDrawings {
 public:
  // The list holds one reference to each handle, released here or on eviction.
  ~ParsedDrawings() {
    for (auto& [text, handle] : handles_) {
      g_object_unref(handle);
    }
  }

  // The parsed drawing (owned here); null when it does not parse.
  RsvgHandle* Get(const std::string& drawing) {
    // A hit moves to the front, which keeps the list in order of last use. Splicing relinks the
    // node without copying the text.
    for (auto it = handles_.begin(); it != handles_.end(); ++it) {
      if (it->first == drawing) {
        handles_.splice(handles_.begin(), handles_, it);
        return handles_.front().second;
      }
    }
    RsvgHandle* handle = Parse(drawing);
    // A failed parse is not remembered, so the same bad text is parsed again on the next call.
    if (!handle) {
      return nullptr;
    }
    // Added before the eviction: a 33rd drawing goes to the front and the one at the back is
    // dropped, so the handle returned here survives. A later call may evict it, so callers must
    // not keep it.
    handles_.emplace_front(drawing, handle);
    if (handles_.size() > kKept) {
      g_object_unref(handles_.back().second);
      handles_.pop_back();
    }
    return handle;
  }

  // Parses `drawing` with no base URL, so that the library resolves no
  // reference to a file or the network (it allows data: URLs only).
  static RsvgHandle* Parse(const std::string& drawing) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(
        reinterpret_cast<const guint8*>(drawing.data()), drawing.size(),
        &error);
    if (error) {
      g_error_free(error);
    }
    if (handle) {
      // CSS counts 96 pixels to the inch, so lengths such as 1in in a drawing match the page's.
      rsvg_handle_set_dpi(handle, 96);
    }
    return handle;
  }

 private:
  static constexpr size_t kKept = 32;
  std::list<std::pair<std::string, RsvgHandle*>> handles_;
};

// One cache for each thread, so no lock is needed and a handle is not shared between threads.
ParsedDrawings& Drawings() {
  thread_local ParsedDrawings drawings;
  return drawings;
}

bool Render(RsvgHandle* handle,
            cairo_t* cr,
            double x,
            double y,
            double width,
            double height) {
  const RsvgRectangle viewport = {x, y, width, height};
  GError* error = nullptr;
  const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
  if (error) {
    g_error_free(error);
  }
  return drawn;
}

// The fixed boxes below `element` (not those inside another fixed box),
// left out of the walk.
void FixedBelow(const litehtml::element& element,
                std::vector<litehtml::element::ptr>* fixed) {
  for (size_t i = 0; i < element.get_children_count(); ++i) {
    litehtml::element::ptr child = element.get_child(static_cast<int>(i));
    // A box already skipped may have been hidden by an enclosing clipping element that will draw
    // it itself. Leaving it out keeps an inner element from showing it again too early.
    if (!child || child->skip()) {
      continue;
    }
    if (child->get_element_position() == litehtml::element_position_fixed) {
      fixed->push_back(child);
    } else {
      FixedBelow(*child, fixed);
    }
  }
}

// The overflow of a box on each axis: the engine reads `overflow` alone,
// so halves written apart (`overflow-x: auto`) are read here, over it, and
// `visible` beside a value that scrolls or hides computes to `auto`
// (`clip` to `hidden`).
struct OverflowAxes {
  bool clips_x = false;
  bool clips_y = false;
  // Whether either axis hides or scrolls (the box holds its floats).
  bool scrolls = false;
};

inline OverflowAxes OverflowAxesOf(const litehtml::element& box,
                                   litehtml::overflow engine) {
  const char* x = box.get_style_property("overflow-x", false, nullptr);
  const char* y = box.get_style_property("overflow-y", false, nullptr);
  OverflowAxes axes;
  if (!x && !y) {
    axes.clips_x = axes.clips_y = axes.scrolls =
        engine > litehtml::overflow_visible;
    return axes;
  }
  const char* both = box.get_style_property("overflow", false, "visible");
  const std::string_view ox = x ? x : both ? both : "visible";
  const std::string_view oy = y ? y : both ? both : "visible";
  const auto scrolls = [](std::string_view value) {
    return value == "hidden" || value == "auto" || value == "scroll" ||
           value == "overlay";
  };
  axes.scrolls = scrolls(ox) || scrolls(oy);
  // Beside a scrolling axis, every axis clips.
  axes.clips_x = axes.scrolls || ox == "clip";
  axes.clips_y = axes.scrolls || oy == "clip";
  return axes;
}

// Any box keeps a definite width or height between both its insets.
template <class Base>
using BoxBetweenInsets =
    LayeredBackgroundBox<OwnSizeBetweenInsets<BoxLayoutElement<Base>, false>>;

// Clips the box's content to its padding box when its overflow is not
// visible (on the axes it is not), and moves it by its scroll offsets when
// it is scrolled; fixed boxes inside it stay where the view puts them,
// unclipped. A line clamp shows the box's first lines, the last ending in
// an ellipsis, and makes an automatic height theirs.
template <class Base>
class ClippingElement : public BoxBetweenInsets<Base>,
                        public LaidLines,
                        public FixedContainment {
 public:
  ClippingElement(const std::shared_ptr<litehtml::document>& document,
                  FlushPaint flush)
      : BoxBetweenInsets<Base>(document), flush_(std::move(flush)) {}

  void parse_styles(bool is_reparse) override {
    BoxBetweenInsets<Base>::parse_styles(is_reparse);
    overflow_ = OverflowAxesOf(*this, this->m_overflow);
    if (axes_written() && this->m_overflow <= litehtml::overflow_visible &&
        overflow_.scrolls) {
      this->m_overflow = litehtml::overflow_auto;
    }
    line_clamp_ =
        ContainerKindOf(*this) == ContainerKind::kNone ? LineClampOf(*this) : 0;
    const bool top_layer = this->get_attr("vireo-top-layer") != nullptr;
    const litehtml::css_offsets& offsets = this->m_css_offsets;
    centre_x_ = top_layer && offsets.left.is_predefined() &&
                offsets.right.is_predefined();
    centre_y_ = top_layer && offsets.top.is_predefined() &&
                offsets.bottom.is_predefined();
    // A transformed box places its absolute and fixed descendants as a
    // positioned one does (they then move with it); its own insets stay
    // unread, as a static box's are.
    contains_fixed_ = ContainsPositioned(*this);
    if (contains_fixed_) {
      if (this->m_el_position == litehtml::element_position_static) {
        this->m_el_position = litehtml::element_position_relative;
        for (litehtml::css_length* inset :
             {&this->m_css_offsets.left, &this->m_css_offsets.top,
              &this->m_css_offsets.right, &this->m_css_offsets.bottom}) {
          inset->predef(0);
        }
      }
      // Its descendants were styled before it.
      PlaceFixedBelowAsAbsolute(*this);
    } else if (AncestorContainsFixed(*this)) {
      PlaceFixedAsAbsolute();
    }
  }

  bool ContainsFixed() const override { return contains_fixed_; }

  void PlaceFixedAsAbsolute() override {
    if (this->m_el_position == litehtml::element_position_fixed) {
      this->m_el_position = litehtml::element_position_absolute;
    }
  }

  int render(int x, int y, int max_width, bool second_pass) override {
    const int width =
        BoxBetweenInsets<Base>::render(x, y, max_width, second_pass);
    CentreInTopLayer();
    clamped_line_.reset();
    if (line_clamp_ > 0) {
      clamped_line_ = ClampedLine(*this, line_clamp_);
      if (clamped_line_ && this->m_css_height.is_predefined()) {
        litehtml::css_length least = this->m_css_min_height;
        const int min_height =
            least.is_predefined() ||
                    least.units() == litehtml::css_units_percentage
                ? 0
                : this->get_document()->cvt_units(least, this->get_font_size(),
                                                  0);
        this->m_pos.height = std::max(clamped_line_->bottom, min_height);
      }
    }
    return width;
  }

  const litehtml::box::vector& LaidBoxes() const override {
    return this->m_boxes;
  }

  // Shadows under the box, its outline over it, and its own paint at its
  // opacity, all through its transform.
  void draw(litehtml::uint_ptr hdc,
            int x,
            int y,
            const litehtml::position* clip) override {
    if (BackFaceHidden(*this)) {
      return;
    }
    Transformed transformed(this, hdc, x, y);
    Filtered filtered(this, hdc, x, y);
    if (this->m_visibility != litehtml::visibility_visible) {
      Base::draw(hdc, x, y, clip);
      return;
    }
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    flush_(cr);
    PaintBoxShadows(cr, *this, x, y);
    const double opacity = OpacityOf(*this);
    if (opacity < 1) {
      cairo_push_group(cr);
    }
    {
      const RightToLeftMarker marker(*this, this->RightToLeft(), x, y);
      Base::draw(hdc, x, y, clip);
    }
    PaintInsetShadows(cr, *this, x, y);
    if (opacity < 1) {
      flush_(cr);
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, opacity);
    }
    PaintOutline(cr, *this, x, y);
  }

  void draw_children(litehtml::uint_ptr hdc,
                     int x,
                     int y,
                     const litehtml::position* clip,
                     litehtml::draw_flag flag,
                     int zindex) override {
    // The content moves with the box: every pass of the paint, positioned
    // descendants' too, reaches them through here.
    if (BackFaceHidden(*this)) {
      return;
    }
    Transformed transformed(this, hdc, x, y);
    Filtered filtered(this, hdc, x, y);
    int scroll_x = 0;
    int scroll_y = 0;
    const char* scroll = this->get_attr(kLayoutScrollAttribute);
    if (scroll) {
      std::sscanf(scroll, "%d,%d", &scroll_x, &scroll_y);
    }
    const double opacity = OpacityOf(*this);
    if (opacity < 1) {
      auto* cr = reinterpret_cast<cairo_t*>(hdc);
      flush_(cr);
      cairo_push_group(cr);
      ClippedChildren(hdc, x, y, clip, flag, zindex, scroll_x, scroll_y,
                      scroll != nullptr);
      flush_(cr);
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, opacity);
      return;
    }
    ClippedChildren(hdc, x, y, clip, flag, zindex, scroll_x, scroll_y,
                    scroll != nullptr);
  }

 private:
  // The box's transform on the paint for as long as it lives.
  class Transformed {
   public:
    Transformed(ClippingElement* box, litehtml::uint_ptr hdc, int x, int y)
        : box_(box), cr_(reinterpret_cast<cairo_t*>(hdc)) {
      cairo_matrix_t matrix;
      if (!TransformOf(*box, x, y, &matrix)) {
        return;
      }
      box_->flush_(cr_);
      cairo_save(cr_);
      cairo_transform(cr_, &matrix);
      applied_ = true;
    }
    ~Transformed() {
      if (applied_) {
        box_->flush_(cr_);
        cairo_restore(cr_);
      }
    }
    Transformed(const Transformed&) = delete;
    Transformed& operator=(const Transformed&) = delete;

   private:
    ClippingElement* box_;
    cairo_t* cr_;
    bool applied_ = false;
  };

  // The box's filter over what it paints for as long as it lives: the
  // paint goes to a group whose pixels are filtered at the end.
  class Filtered {
   public:
    Filtered(ClippingElement* box, litehtml::uint_ptr hdc, int x, int y)
        : box_(box), cr_(reinterpret_cast<cairo_t*>(hdc)) {
      if (!BoxFilter::Of(*box, &filter_)) {
        return;
      }
      box_->flush_(cr_);
      // The group covers what the box and its content paint, and what the
      // filter spreads them to, rather than the whole view.
      const litehtml::position& pos = box->m_pos;
      litehtml::position area(
          x + pos.x - box->m_padding.left - box->m_borders.left,
          y + pos.y - box->m_padding.top - box->m_borders.top,
          pos.width + box->m_padding.width() + box->m_borders.width(),
          pos.height + box->m_padding.height() + box->m_borders.height());
      box->get_redraw_box(area, x, y);
      const double reach = filter_.Reach() + 2;
      cairo_save(cr_);
      cairo_rectangle(cr_, area.x - reach, area.y - reach,
                      area.width + 2 * reach, area.height + 2 * reach);
      cairo_clip(cr_);
      cairo_push_group(cr_);
      applied_ = true;
    }
    ~Filtered() {
      if (!applied_) {
        return;
      }
      box_->flush_(cr_);
      cairo_pattern_t* group = cairo_pop_group(cr_);
      cairo_surface_t* surface = nullptr;
      if (cairo_pattern_get_surface(group, &surface) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_t* image = cairo_surface_map_to_image(surface, nullptr);
        cairo_matrix_t device;
        cairo_get_matrix(cr_, &device);
        if (cairo_image_surface_get_format(image) == CAIRO_FORMAT_ARGB32) {
          filter_.Apply(image, device);
        }
        cairo_surface_unmap_image(surface, image);
      }
      cairo_set_source(cr_, group);
      cairo_paint(cr_);
      cairo_pattern_destroy(group);
      cairo_restore(cr_);
    }
    Filtered(const Filtered&) = delete;
    Filtered& operator=(const Filtered&) = delete;

   private:
    ClippingElement* box_;
    cairo_t* cr_;
    BoxFilter filter_;
    bool applied_ = false;
  };

  void ClippedChildren(litehtml::uint_ptr hdc,
                       int x,
                       int y,
                       const litehtml::position* clip,
                       litehtml::draw_flag flag,
                       int zindex,
                       int scroll_x,
                       int scroll_y,
                       bool scrolled) {
    if (!scrolled && !overflow_.clips_x && !overflow_.clips_y &&
        !clamped_line_) {
      Base::draw_children(hdc, x, y, clip, flag, zindex);
      return;
    }
    std::vector<litehtml::element::ptr> fixed;
    if (flag == litehtml::draw_positioned) {
      FixedBelow(*this, &fixed);
      for (const litehtml::element::ptr& element : fixed) {
        element->skip(true);
      }
    }
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    flush_(cr);
    cairo_save(cr);
    const litehtml::position& box = this->m_pos;
    const litehtml::margins& padding = this->m_padding;
    // An axis that does not clip reaches as far as the paint may.
    constexpr double kFar = 1 << 21;
    const bool clips_x = overflow_.clips_x || scrolled;
    const bool clips_y = overflow_.clips_y || scrolled;
    const double left = x + box.x - padding.left;
    const double top = y + box.y - padding.top;
    cairo_rectangle(
        cr, clips_x ? left : -kFar, clips_y ? top : -kFar,
        clips_x ? box.width + padding.left + padding.right : 2 * kFar,
        clips_y ? box.height + padding.top + padding.bottom : 2 * kFar);
    cairo_clip(cr);
    // A line cut short ends in an ellipsis, as does a clamp's last line.
    TextEllipsis ellipsis;
    bool ellipsed = false;
    if (!scrolled && flag == litehtml::draw_inlines) {
      if (clamped_line_) {
        ellipsed = LineEndEllipsisOf(*this, x, y, *clamped_line_, &ellipsis);
        if (ellipsed) {
          // Hidden: the lines after the clamp's, and its last line past
          // the ellipsis.
          const double line_top = y + box.y + clamped_line_->top;
          const double line_bottom = y + box.y + clamped_line_->bottom;
          cairo_rectangle(cr, -kFar, -kFar, 2 * kFar, line_top + kFar);
          cairo_rectangle(cr, -kFar, line_top, ellipsis.cut + kFar,
                          line_bottom - line_top);
          cairo_clip(cr);
        }
      } else {
        ellipsed = EllipsisOf(*this, x, y, &ellipsis);
        if (ellipsed) {
          cairo_rectangle(cr, left, top, ellipsis.cut - left,
                          box.height + padding.top + padding.bottom);
          cairo_clip(cr);
        }
      }
    }
    // The clip stays in the paint's coordinates, where the children are
    // drawn moved by the scroll.
    Base::draw_children(hdc, x - scroll_x, y - scroll_y, clip, flag, zindex);
    flush_(cr);
    cairo_restore(cr);
    if (ellipsed) {
      this->get_document()->container()->draw_text(
          hdc, "\xE2\x80\xA6", ellipsis.font, ellipsis.color, ellipsis.at);
      flush_(cr);
    }
    if (fixed.empty()) {
      return;
    }
    litehtml::position view;
    this->get_document()->container()->get_client_rect(view);
    for (const litehtml::element::ptr& element : fixed) {
      element->skip(false);
      if (element->is_visible() && element->get_zindex() == zindex) {
        element->draw(hdc, view.x, view.y, clip);
        element->draw_stacking_context(hdc, view.x, view.y, clip, true);
      }
    }
  }

 private:
  // A modal dialog or a popover of the top layer stands in the middle of
  // the view on each axis its offsets leave automatic (they are set from
  // its size as laid out, and its containing block places it by them).
  void CentreInTopLayer() {
    if (!centre_x_ && !centre_y_) {
      return;
    }
    litehtml::position client;
    this->get_document()->container()->get_client_rect(client);
    const int width = this->m_pos.width + this->content_margins_left() +
                      this->content_margins_right();
    const int height = this->m_pos.height + this->content_margins_top() +
                       this->content_margins_bottom();
    if (centre_x_) {
      this->m_css_offsets.left.set_value(
          static_cast<float>(std::max(0, (client.width - width) / 2)),
          litehtml::css_units_px);
    }
    if (centre_y_) {
      this->m_css_offsets.top.set_value(
          static_cast<float>(std::max(0, (client.height - height) / 2)),
          litehtml::css_units_px);
    }
  }

  bool axes_written() const {
    return this->get_style_property("overflow-x", false, nullptr) ||
           this->get_style_property("overflow-y", false, nullptr);
  }

  bool contains_fixed_ = false;
  FlushPaint flush_;
  OverflowAxes overflow_;
  int line_clamp_ = 0;
  bool centre_x_ = false;
  bool centre_y_ = false;
  // The clamp's last line as last laid out, when lines follow it.
  std::optional<LineSpan> clamped_line_;
};

// An outermost svg element: its box as any inline-block's, and in its
// content box the drawing its markup carries.
class DrawingElement : public OwnSizeBetweenInsets<litehtml::html_tag> {
 public:
  DrawingElement(const std::shared_ptr<litehtml::document>& document,
                 FlushPaint flush)
      : OwnSizeBetweenInsets(document), flush_(std::move(flush)) {}

  void draw(litehtml::uint_ptr hdc,
            int x,
            int y,
            const litehtml::position* clip) override {
    // Background and borders come first, so the drawing lies over them.
    html_tag::draw(hdc, x, y, clip);
    const char* drawing = get_attr(kLayoutDrawingAttribute);
    if (!drawing || m_visibility != litehtml::visibility_visible ||
        m_pos.width <= 0 || m_pos.height <= 0) {
      return;
    }
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    flush_(cr);
    DrawSvgDrawing(cr, drawing, x + m_pos.x, y + m_pos.y, m_pos.width,
                   m_pos.height);
  }

 private:
  FlushPaint flush_;
};

// A header cell of the layout's own kind, aligned as HeaderCellAlignment
// says.
class HeaderCell : public litehtml::el_td {
 public:
  using litehtml::el_td::el_td;

  void parse_styles(bool is_reparse) override {
    litehtml::el_td::parse_styles(is_reparse);
    if (std::optional<litehtml::text_align> align =
            HeaderCellAlignment(*this)) {
      m_text_align = *align;
    }
  }
};

// Tags the layout makes elements of its own kind for (tables, images,
// links, ...): they keep them.
bool HasOwnKind(std::string_view tag) {
  static constexpr std::string_view kOwnKinds[] = {
      "base", "br",    "font",   "img",   "link", "table", "td",    "th",
      "tr",   "style", "script", "title", "html", "head",  "canvas"};
  for (std::string_view kind : kOwnKinds) {
    if (tag == kind) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::shared_ptr<litehtml::element> NewPaintedElement(
    const char* tag,
    const std::shared_ptr<litehtml::document>& document,
    FlushPaint flush) {
  const std::string_view name(tag);
  if (name == "svg") {
    return std::make_shared<DrawingElement>(document, std::move(flush));
  }
  if (name == "div") {
    return std::make_shared<ClippingElement<litehtml::el_div>>(
        document, std::move(flush));
  }
  if (name == "body") {
    return std::make_shared<
        LayeredBackgroundBox<BoxLayoutElement<litehtml::el_body>>>(document);
  }
  if (name == "html") {
    return std::make_shared<LayeredBackgroundBox<RootElement>>(document);
  }
  if (name == "a") {
    return std::make_shared<ClippingElement<litehtml::el_anchor>>(
        document, std::move(flush));
  }
  if (name == "p") {
    return std::make_shared<ClippingElement<litehtml::el_para>>(
        document, std::move(flush));
  }
  if (name == "table") {
    return std::make_shared<
        LayeredBackgroundBox<BoxLayoutElement<litehtml::el_table>>>(document);
  }
  if (name == "td") {
    return std::make_shared<LayeredBackgroundBox<litehtml::el_td>>(document);
  }
  if (name == "th") {
    return std::make_shared<LayeredBackgroundBox<HeaderCell>>(document);
  }
  if (name == "tr") {
    return std::make_shared<LayeredBackgroundBox<litehtml::el_tr>>(document);
  }
  if (IsFormControlTag(name)) {
    return std::make_shared<ClippingElement<FormControl<litehtml::html_tag>>>(
        document, std::move(flush));
  }
  if (HasOwnKind(name)) {
    return nullptr;
  }
  return std::make_shared<ClippingElement<litehtml::html_tag>>(
      document, std::move(flush));
}

bool IsScrolledElement(const litehtml::element& element) {
  return element.get_attr(kLayoutScrollAttribute) != nullptr;
}

SkBitmap RasterizeSvgImage(std::span<const uint8_t> bytes) {
  SkBitmap bitmap;
  // Only a document whose text names an svg element is tried.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()),
                              std::min<size_t>(bytes.size(), 4096));
  if (text.find("<svg") == std::string_view::npos) {
    return bitmap;
  }
  RsvgHandle* handle = ParsedDrawings::Parse(
      std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!handle) {
    return bitmap;
  }
  double width = 0;
  double height = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
    gboolean has_width = false;
    gboolean has_height = false;
    gboolean has_viewbox = false;
    RsvgLength w;
    RsvgLength h;
    RsvgRectangle viewbox;
    rsvg_handle_get_intrinsic_dimensions(handle, &has_width, &w, &has_height,
                                         &h, &has_viewbox, &viewbox);
    width = has_viewbox ? viewbox.width : 300;
    height = has_viewbox ? viewbox.height : 150;
  }
  // Kept to what a page may reasonably show; a huge size is no image.
  constexpr double kMaxSide = 8192;
  const int w = static_cast<int>(std::ceil(width));
  const int h = static_cast<int>(std::ceil(height));
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide ||
      !bitmap.tryAllocN32Pixels(w, h)) {
    g_object_unref(handle);
    return SkBitmap();
  }
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      static_cast<unsigned char*>(bitmap.getPixels()), CAIRO_FORMAT_ARGB32, w,
      h, static_cast<int>(bitmap.rowBytes()));
  cairo_t* cr = cairo_create(surface);
  const bool drawn = Render(handle, cr, 0, 0, w, h);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  g_object_unref(handle);
  return drawn ? bitmap : SkBitmap();
}

bool DrawSvgDrawing(cairo_t* cr,
                    const std::string& drawing,
                    double x,
                    double y,
                    double width,
                    double height) {
  // The cache owns this handle, so it is not released here.
  RsvgHandle* handle = Drawings().Get(drawing);
  if (!handle) {
    return false;
  }
  cairo_save(cr);
  // A drawing can paint beyond its viewport, for instance with visible overflow, hence the clip.
  cairo_rectangle(cr, x, y, width, height);
  cairo_clip(cr);
  const bool drawn = Render(handle, cr, x, y, width, height);
  cairo_restore(cr);
  return drawn;
}

void DrawingCoversOrigin(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  bool covered = false;
  if (info.Length() >= 1 && info[0]->IsString()) {
    v8::String::Utf8Value text(isolate, info[0]);
    // Parsed outside the cache, so that shape tests do not push out the page's drawings; the
    // handle is therefore released below.
    RsvgHandle* handle =
        *text ? ParsedDrawings::Parse(std::string(*text, text.length()))
              : nullptr;
    if (handle) {
      cairo_surface_t* surface =
          cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
      cairo_t* cr = cairo_create(surface);
      if (Render(handle, cr, 0, 0, 1, 1)) {
        // Cairo requires a flush before the pixels are read directly.
        cairo_surface_flush(surface);
        const uint32_t pixel = *reinterpret_cast<const uint32_t*>(
            cairo_image_surface_get_data(surface));
        // Alpha is the top byte of an ARGB32 pixel: 0x80 (128) counts as covered, 0x7f (127) does
        // not.
        covered = (pixel >> 24) >= 128;
      }
      cairo_destroy(cr);
      cairo_surface_destroy(surface);
      g_object_unref(handle);
    }
  }
  info.GetReturnValue().Set(covered);
}

}  // namespace blink
