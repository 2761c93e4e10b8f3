#include "platform/blink/renderer/page_layout.h"

#include <cairo.h>
#include <litehtml.h>
#include <litehtml/el_image.h>
#include <litehtml/el_text.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/blink/renderer/page_background_layers.h"
#include "platform/blink/renderer/page_box_layout.h"
#include "platform/blink/renderer/page_gradients.h"
#include "platform/blink/renderer/page_layout_restyle.h"
#include "platform/blink/renderer/page_layout_sheet.h"
#include "platform/blink/renderer/page_spelling_marks.h"
#include "platform/blink/renderer/page_svg_paint.h"
#include "platform/blink/renderer/page_web_fonts.h"
#include "platform/blink/renderer/smoothed_corner_path.h"

namespace blink {

namespace {

// A font the layout engine asked for: its description and its metrics.
struct LayoutFont {
  // Owned by this struct's handle: made in create_font and freed in delete_font.
  PangoFontDescription* description = nullptr;
  bool underline = false;
  bool line_through = false;
  // Whole pixels, rounded from Pango's units; draw_text uses them to find the baseline and the
  // strike line.
  int ascent = 0;
  int descent = 0;
};

// An image or canvas: a replaced box, which the layout engine lays out
// only as a block or inline-block, so an inline one (the default, and the
// common case in text) takes the inline-block's place.
// Its background paints every layer, under the image.
class ReplacedImage
    : public OwnSizeBetweenInsets<
          LayeredBackgroundBox<BoxLayoutElement<litehtml::el_image>>> {
 public:
  using Layered = LayeredBackgroundBox<BoxLayoutElement<litehtml::el_image>>;
  using OwnSizeBetweenInsets<Layered>::OwnSizeBetweenInsets;

  void parse_styles(bool is_reparse) override {
    Layered::parse_styles(is_reparse);
    if (m_display == litehtml::display_inline) {
      m_display = litehtml::display_inline_block;
    }
  }

  void draw(litehtml::uint_ptr hdc,
            int x,
            int y,
            const litehtml::position* clip) override {
    if (!PaintsLayers()) {
      Layered::draw(hdc, x, y, clip);
      return;
    }
    draw_background(hdc, x, y, clip);
    // The image over its content box, as the engine places it.
    litehtml::position pos = m_pos;
    pos.x += x;
    pos.y += y;
    const char* src = get_attr("src");
    if (!src || !*src || pos.width <= 0 || pos.height <= 0 ||
        !pos.does_intersect(clip)) {
      return;
    }
    litehtml::background_paint image;
    image.image = src;
    image.clip_box = pos;
    image.origin_box = pos;
    image.border_box = pos;
    image.border_box += m_padding;
    image.border_box += m_borders;
    image.repeat = litehtml::background_repeat_no_repeat;
    image.image_size.width = pos.width;
    image.image_size.height = pos.height;
    image.border_radius = m_css_borders.radius.calc_percents(
        image.border_box.width, image.border_box.height);
    image.position_x = pos.x;
    image.position_y = pos.y;
    get_document()->container()->draw_background(hdc, image);
  }
};

bool IsRounded(const litehtml::border_radiuses& radius) {
  return radius.top_left_x > 0 || radius.top_right_x > 0 ||
         radius.bottom_left_x > 0 || radius.bottom_right_x > 0;
}

// Corner radii too large for their box are scaled down together until
// each side holds its two corners (`border-radius: 9999px` makes a pill
// or a circle).
litehtml::border_radiuses FittedRadii(const litehtml::position& box,
                                      const litehtml::border_radiuses& radius) {
  double factor = 1;
  const auto fit = [&](double side, double a, double b) {
    if (a + b > side && a + b > 0) {
      factor = std::min(factor, std::max(side, 0.0) / (a + b));
    }
  };
  fit(box.width, radius.top_left_x, radius.top_right_x);
  fit(box.width, radius.bottom_left_x, radius.bottom_right_x);
  fit(box.height, radius.top_left_x, radius.bottom_left_x);
  fit(box.height, radius.top_right_x, radius.bottom_right_x);
  litehtml::border_radiuses fitted = radius;
  if (factor < 1) {
    for (int* value :
         {&fitted.top_left_x, &fitted.top_left_y, &fitted.top_right_x,
          &fitted.top_right_y, &fitted.bottom_right_x, &fitted.bottom_right_y,
          &fitted.bottom_left_x, &fitted.bottom_left_y}) {
      *value = static_cast<int>(*value * factor);
    }
  }
  return fitted;
}

// The rounded rectangle (x, y, w, h) with the corners' radii `radii`
// (top left, top right, bottom right, bottom left), which fit it.
void RoundedRectPathAt(cairo_t* cr,
                       double x,
                       double y,
                       double w,
                       double h,
                       const double (&radii)[4]) {
  const auto arc = [&](double cx, double cy, double r, double from, double to) {
    if (r > 0) {
      cairo_arc(cr, cx, cy, r, from, to);
    } else {
      cairo_line_to(cr, cx, cy);
    }
  };
  const auto [top_left, top_right, bottom_right, bottom_left] = radii;
  cairo_new_sub_path(cr);
  arc(x + w - top_right, y + top_right, top_right, -M_PI / 2, 0);
  arc(x + w - bottom_right, y + h - bottom_right, bottom_right, 0, M_PI / 2);
  arc(x + bottom_left, y + h - bottom_left, bottom_left, M_PI / 2, M_PI);
  arc(x + top_left, y + top_left, top_left, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void RoundedRectPath(cairo_t* cr,
                     const litehtml::position& box,
                     const litehtml::border_radiuses& given) {
  if (!IsRounded(given)) {
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    return;
  }
  const litehtml::border_radiuses radius = FittedRadii(box, given);
  const double radii[4] = {static_cast<double>(radius.top_left_x),
                           static_cast<double>(radius.top_right_x),
                           static_cast<double>(radius.bottom_right_x),
                           static_cast<double>(radius.bottom_left_x)};
  RoundedRectPathAt(cr, box.x, box.y, box.width, box.height, radii);
}

bool IsDrawn(const litehtml::border& border) {
  return border.width > 0 && border.style != litehtml::border_style_none &&
         border.style != litehtml::border_style_hidden;
}

bool IsPatterned(const litehtml::border& border) {
  return border.style == litehtml::border_style_dashed ||
         border.style == litehtml::border_style_dotted;
}

// The length of the current path, flattened.
double PathLength(cairo_t* cr) {
  cairo_path_t* path = cairo_copy_path_flat(cr);
  double length = 0;
  double start_x = 0, start_y = 0, x = 0, y = 0;
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t* data = &path->data[i];
    switch (data->header.type) {
      case CAIRO_PATH_MOVE_TO:
        start_x = x = data[1].point.x;
        start_y = y = data[1].point.y;
        break;
      case CAIRO_PATH_LINE_TO:
        length += std::hypot(data[1].point.x - x, data[1].point.y - y);
        x = data[1].point.x;
        y = data[1].point.y;
        break;
      case CAIRO_PATH_CLOSE_PATH:
        length += std::hypot(start_x - x, start_y - y);
        x = start_x;
        y = start_y;
        break;
      case CAIRO_PATH_CURVE_TO:
        break;
    }
  }
  cairo_path_destroy(path);
  return length;
}

// Strokes the path `line` makes (it answers the length of an open line
// from corner to corner, or a negative number for a closed ring) with
// `border`'s dashes or dots: dashes three times as long as the border is
// wide (twice from 3 pixels), gaps two thirds of that (half), dots round
// from 3 pixels, the gaps stretched so that the pattern fits whole and an
// open line starts and ends with a dash.
void StrokePatterned(cairo_t* cr,
                     const litehtml::border& border,
                     const std::function<double()>& line) {
  const double width = border.width;
  const bool dotted = border.style == litehtml::border_style_dotted;
  const bool round = dotted && width >= 3;
  const double dash = dotted ? width : width * (width >= 3 ? 2 : 3);
  const double gap = dotted ? width : width * (width >= 3 ? 1 : 2);
  double length = line();
  const bool closed = length < 0;
  if (closed) {
    length = PathLength(cr);
  }
  double dashes[2] = {dash, gap};
  if (closed) {
    const double count = std::max(1.0, std::round(length / (dash + gap)));
    dashes[1] = length / count - dash;
  } else {
    const double count = std::floor((length + gap) / (dash + gap));
    if (count < 2) {
      // Too short for a pattern: solid.
      dashes[1] = 0;
    } else {
      dashes[1] = (length - count * dash) / (count - 1);
    }
  }
  cairo_set_line_width(cr, width);
  if (round) {
    // Each dot a round cap about its place: a dash of no length.
    dashes[1] += dashes[0];
    dashes[0] = 0;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  } else {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  }
  // Round dots of an open line sit half a dot in from its ends.
  const double offset = round && !closed ? -width / 2 : 0;
  if (dashes[1] > 0) {
    cairo_set_dash(cr, dashes, 2, offset);
  }
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
}

// Cairo takes channels from 0 to 1, so a byte of 51 becomes 0.2. The colour is not premultiplied
// here; Cairo does that itself.
void SetColor(cairo_t* cr, const litehtml::web_color& color) {
  cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0,
                        color.blue / 255.0, color.alpha / 255.0);
}

// The bitmap's pixels as a cairo surface (the layouts agree: 32-bit
// premultiplied, native order).
cairo_surface_t* SurfaceOf(const SkBitmap& bitmap) {
  // The surface borrows the bitmap's pixels without copying them, so the bitmap must outlive it,
  // and painting on the surface writes straight into the bitmap.
  return cairo_image_surface_create_for_data(
      static_cast<unsigned char*>(bitmap.getPixels()), CAIRO_FORMAT_ARGB32,
      bitmap.width(), bitmap.height(), static_cast<int>(bitmap.rowBytes()));
}

// The layout engine makes a box for every element a ::before or ::after
// rule matches; a page has one only where `content` gives it one (a
// universal `*::before` rule is in most reset sheets, and its empty boxes
// would take flex and grid places).
void DropEmptyPseudoBoxes(const litehtml::element::ptr& element) {
  for (size_t i = element->get_children_count(); i-- > 0;) {
    litehtml::element::ptr child = element->get_child(static_cast<int>(i));
    if (!child) {
      continue;
    }
    if (IsPseudoBox(child)) {
      const char* content = child->get_style_property("content", false, "");
      const std::string_view value = content ? content : "";
      if (value.empty() || value == "normal" || value == "none") {
        element->removeChild(child);
      }
      continue;
    }
    DropEmptyPseudoBoxes(child);
  }
}

}  // namespace

class PageLayout::Container : public litehtml::document_container,
                              public BackgroundLayerPainter {
 public:
  // Keeps the pointer to the image source, not a copy, so the source must outlive the container.
  // `font_map_` is set before `context_`, which is made from it.
  explicit Container(const ImageSource* images)
      : images_(images),
        font_map_(LayoutFontMap()),
        context_(pango_font_map_create_context(font_map_)) {
    // Parsed once here and handed to each document that Lay creates.
    master_.load_master_stylesheet(kLayoutUserAgentSheet);
  }
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;
  // The document goes first because its destruction calls delete_font on this object, which still
  // needs the width and drawing caches. Layouts left after that are released before the contexts
  // they were made in.
  ~Container() {
    document_.reset();
    for (auto& [font, texts] : drawn_) {
      ReleaseDrawn(&texts);
    }
    if (draw_context_) {
      g_object_unref(draw_context_);
    }
    g_object_unref(context_);
  }

  void Lay(const std::string& markup, int width, int height, bool render) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (render && Restyled(markup, width, height)) {
      elements_.clear();
      spans_.clear();
      smoothed_boxes_.clear();
      document_->render(width_);
      Index(document_->root());
      SpanOf(document_->root());
      FindSmoothedBoxes();
      laid_markup_ = markup;
      return;
    }
    width_ = width;
    height_ = height;
    laid_markup_.clear();
    document_.reset();
    elements_.clear();
    spans_.clear();
    smoothed_boxes_.clear();
    web_fonts_ = WebFontTable::FromMarkup(markup);
    document_ =
        litehtml::document::createFromUTF8(markup.c_str(), this, &master_);
    if (!document_ || !render) {
      return;
    }
    DropEmptyPseudoBoxes(document_->root());
    document_->render(width_);
    Index(document_->root());
    SpanOf(document_->root());
    FindSmoothedBoxes();
    laid_markup_ = markup;
  }

  // Whether the laid-out document was made `markup`'s by styling again
  // only what its changed attributes reach (a page that writes a class or
  // a style and reads a box): the same viewport, and nothing else changed.
  // The same markup again is laid out anew (an image arrived).
  bool Restyled(const std::string& markup, int width, int height) {
    if (!document_ || laid_markup_.empty() || width != width_ ||
        height != height_ || markup == laid_markup_) {
      return false;
    }
    std::optional<std::vector<ChangedTag>> changed =
        ChangedTags(laid_markup_, markup);
    if (!changed || changed->empty()) {
      return false;
    }
    std::vector<litehtml::element::ptr> restyled;
    if (!RestyleChanged(document_.get(), master_.master_css(), elements_,
                        *changed, &restyled)) {
      // Part of the kept document may be styled anew: made anew.
      document_.reset();
      laid_markup_.clear();
      return false;
    }
    for (const litehtml::element::ptr& root : restyled) {
      DropEmptyPseudoBoxes(root);
    }
    return true;
  }

  // Null before the first Lay and when the engine could not build a document; callers check it.
  const litehtml::document::ptr& document() const { return document_; }
  const std::map<int, litehtml::element::ptr>& elements() const {
    return elements_;
  }

  // The element with a layout index at or above `element`.
  int IndexOf(litehtml::element::ptr element) const {
    // Climbs from a text run or anonymous box to the nearest ancestor that carries the index. A
    // null element, or a chain without any index, gives -1.
    for (; element; element = element->parent()) {
      const char* value = element->get_attr(kLayoutIndexAttribute);
      if (value) {
        return std::atoi(value);
      }
    }
    return -1;
  }

  // The width of `text` in the font `handle` of the layout.
  int MeasureText(const char* text, litehtml::uint_ptr handle) const {
    // Shares the width cache with the engine's own measuring, so edges computed later agree with
    // the layout.
    return text_width_of(text, reinterpret_cast<LayoutFont*>(handle));
  }

  // litehtml::document_container:
  litehtml::uint_ptr create_font(const char* face_name,
                                 int size,
                                 int weight,
                                 litehtml::font_style italic,
                                 unsigned int decoration,
                                 litehtml::font_metrics* metrics) override {
    // Builds the description, takes its metrics and hands the raw pointer to the engine as a
    // handle. The unique_ptr holds the struct until the release at the end; from then on
    // delete_font is what frees it.
    auto font = std::make_unique<LayoutFont>();
    font->description = pango_font_description_new();
    // The table turns the requested face into the family names to ask Pango for, taking weight and
    // slant into account, so a page's own fonts can be found.
    pango_font_description_set_family(
        font->description,
        web_fonts_
            .Families(face_name, weight, italic == litehtml::fontStyleItalic)
            .c_str());
    // An absolute size is in device units times PANGO_SCALE, which is 1024: 16 pixels is set as
    // 16384. The plain size setter would read the number as points.
    pango_font_description_set_absolute_size(font->description,
                                             size * PANGO_SCALE);
    // CSS and Pango use the same scale for weights, with 400 as normal and 700 as bold, so the
    // number passes through unchanged.
    pango_font_description_set_weight(font->description,
                                      static_cast<PangoWeight>(weight));
    pango_font_description_set_style(font->description,
                                     italic == litehtml::fontStyleItalic
                                         ? PANGO_STYLE_ITALIC
                                         : PANGO_STYLE_NORMAL);
    font->underline = decoration & litehtml::font_decoration_underline;
    font->line_through = decoration & litehtml::font_decoration_linethrough;
    PangoFontMetrics* pango_metrics =
        pango_context_get_metrics(context_, font->description, nullptr);
    // Pango reports metrics in 1/1024 pixel. An ascent of 15000 is about 14.65 pixels and is kept
    // as 15.
    font->ascent = static_cast<int>(std::lround(
        pango_font_metrics_get_ascent(pango_metrics) / double{PANGO_SCALE}));
    font->descent = static_cast<int>(std::lround(
        pango_font_metrics_get_descent(pango_metrics) / double{PANGO_SCALE}));
    pango_font_metrics_unref(pango_metrics);
    if (metrics) {
      metrics->ascent = font->ascent;
      metrics->descent = font->descent;
      metrics->height = font->ascent + font->descent;
      // Takes the measured width of an "x" and keeps it at 1 or more, so lengths given in ex never
      // collapse to zero. Measuring also starts this font's entry in `widths_`, under the address
      // the handle will have.
      metrics->x_height = std::max(1, text_width_of("x", font.get()));
      // Spaces are drawn only for decorated text, where the line has to run on through the gaps
      // between words.
      metrics->draw_spaces = font->underline || font->line_through;
    }
    return reinterpret_cast<litehtml::uint_ptr>(font.release());
  }

  // Both caches are keyed by the font's address. They are emptied before the struct is freed,
  // because a later font may be allocated at the same address and would otherwise find the old
  // font's widths and layouts.
  void delete_font(litehtml::uint_ptr handle) override {
    auto* font = reinterpret_cast<LayoutFont*>(handle);
    if (font) {
      widths_.erase(font);
      auto drawn = drawn_.find(font);
      if (drawn != drawn_.end()) {
        ReleaseDrawn(&drawn->second);
        drawn_.erase(drawn);
      }
      pango_font_description_free(font->description);
      delete font;
    }
  }

  int text_width(const char* text, litehtml::uint_ptr handle) override {
    return text_width_of(text, reinterpret_cast<LayoutFont*>(handle));
  }

  void draw_text(litehtml::uint_ptr hdc,
                 const char* text,
                 litehtml::uint_ptr handle,
                 litehtml::web_color color,
                 const litehtml::position& pos) override {
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    auto* font = reinterpret_cast<LayoutFont*>(handle);
    if (!font) {
      return;
    }
    if (masking_text_) {
      color.alpha = 255;
    }
    const DrawnText& drawn = DrawnTextOf(text, font);
    const double line_y = pos.bottom() - font->descent;
    const bool lined = font->underline || font->line_through;
    if (drawn.scaled_font && !lined) {
      QueueGlyphs(cr, drawn, color, pos.x, line_y);
      return;
    }
    FlushGlyphs(cr);
    cairo_save(cr);
    SetColor(cr, color);
    cairo_move_to(cr, pos.x, line_y - drawn.baseline);
    pango_cairo_show_layout(cr, drawn.layout);
    if (lined) {
      const double y =
          font->underline ? line_y + 1.5 : line_y - font->ascent / 3.0 + 0.5;
      cairo_set_line_width(cr, 1);
      cairo_move_to(cr, pos.x, y);
      cairo_line_to(cr, pos.x + drawn.width, y);
      cairo_stroke(cr);
    }
    cairo_restore(cr);
  }

  // CSS fixes 96 pixels and 72 points to the inch, so 12pt becomes 16 pixels.
  int pt_to_px(int pt) const override {
    return static_cast<int>(std::lround(pt * 96.0 / 72.0));
  }
  int get_default_font_size() const override { return 16; }
  const char* get_default_font_name() const override { return "serif"; }

  void draw_list_marker(litehtml::uint_ptr hdc,
                        const litehtml::list_marker& marker) override {
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    FlushGlyphs(cr);
    if (marker.marker_type == litehtml::list_style_type_none || masking_text_) {
      return;
    }
    cairo_save(cr);
    SetColor(cr, marker.color);
    litehtml::position box = marker.pos;
    if (const litehtml::position* item = RightToLeftMarker::Box()) {
      box.x = 2 * item->x + item->width - box.x - box.width;
    }
    if (marker.marker_type == litehtml::list_style_type_circle ||
        marker.marker_type == litehtml::list_style_type_disc) {
      cairo_arc(cr, box.x + box.width / 2.0, box.y + box.height / 2.0,
                box.width / 2.0, 0, 2 * M_PI);
      if (marker.marker_type == litehtml::list_style_type_disc) {
        cairo_fill(cr);
      } else {
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
      }
    } else {
      cairo_rectangle(cr, box.x, box.y, box.width, box.height);
      cairo_fill(cr);
    }
    cairo_restore(cr);
  }

  // Nothing is fetched here: bitmaps are looked up by URL when a size or a paint is asked for.
  void load_image(const char*, const char*, bool) override {}

  void get_image_size(const char* src,
                      const char*,
                      litehtml::size& size) override {
    // An image that is missing or has no pixels reports 0 by 0, so it takes no room unless styles
    // give it some.
    const SkBitmap* image = Image(src);
    size.width = image ? image->width() : 0;
    size.height = image ? image->height() : 0;
  }

  void draw_background(litehtml::uint_ptr hdc,
                       const litehtml::background_paint& bg) override {
    if (masking_text_) {
      return;
    }
    PaintBackgroundLayers(hdc, std::span(&bg, 1));
  }

  // BackgroundLayerPainter:
  void PaintBackgroundLayers(
      litehtml::uint_ptr hdc,
      std::span<const litehtml::background_paint> layers) override {
    if (!paint_backgrounds_ || masking_text_ || layers.empty()) {
      return;
    }
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    FlushGlyphs(cr);
    const litehtml::background_paint& top = layers.front();
    cairo_save(cr);
    BackgroundOutline(cr, top);
    cairo_clip(cr);
    // The colour lies under every layer, clipped as the bottom one is.
    if (top.color.alpha) {
      const litehtml::position& box = layers.back().clip_box;
      cairo_save(cr);
      cairo_rectangle(cr, box.x, box.y, box.width, box.height);
      cairo_clip(cr);
      SetColor(cr, top.color);
      cairo_paint(cr);
      cairo_restore(cr);
    }
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
      PaintLayerImage(cr, *layer);
    }
    cairo_restore(cr);
  }

  void PaintBackgroundLayersThroughText(
      litehtml::uint_ptr hdc,
      std::span<const litehtml::background_paint> layers,
      const std::function<void()>& draw_text) override {
    if (!paint_backgrounds_ || layers.empty()) {
      return;
    }
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    FlushGlyphs(cr);
    // The glyphs, opaque whatever their colour, as the mask.
    cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
    const bool masking = masking_text_;
    masking_text_ = true;
    draw_text();
    FlushGlyphs(cr);
    masking_text_ = masking;
    cairo_pattern_t* mask = cairo_pop_group(cr);
    cairo_push_group(cr);
    PaintBackgroundLayers(hdc, layers);
    cairo_pop_group_to_source(cr);
    cairo_mask(cr, mask);
    cairo_pattern_destroy(mask);
  }

  // One layer's image, within its clip box.
  void PaintLayerImage(cairo_t* cr, const litehtml::background_paint& bg) {
    if (bg.image.empty()) {
      return;
    }
    cairo_save(cr);
    cairo_rectangle(cr, bg.clip_box.x, bg.clip_box.y, bg.clip_box.width,
                    bg.clip_box.height);
    cairo_clip(cr);
    if (std::string_view(bg.image).starts_with(kGradientScheme)) {
      PaintGradientTiles(cr, bg);
      cairo_restore(cr);
      return;
    }
    const SkBitmap* image = Image(bg.image);
    if (image && image->width() > 0 && image->height() > 0 &&
        bg.image_size.width > 0 && bg.image_size.height > 0) {
      cairo_surface_t* surface = SurfaceOf(*image);
      PaintTile(cr, surface, image->width(), image->height(), bg);
      cairo_surface_destroy(surface);
    }
    cairo_restore(cr);
  }

  // Paints `tile` (`width` by `height` of its own pixels) as the layer's
  // image at its size and place, repeated as the layer says, within the
  // current clip.
  static void PaintTile(cairo_t* cr,
                        cairo_surface_t* tile,
                        double width,
                        double height,
                        const litehtml::background_paint& bg) {
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, width / bg.image_size.width,
                            height / bg.image_size.height);
    cairo_matrix_translate(&matrix, -bg.position_x, -bg.position_y);
    cairo_pattern_set_matrix(pattern, &matrix);
    const bool repeat_x = bg.repeat == litehtml::background_repeat_repeat ||
                          bg.repeat == litehtml::background_repeat_repeat_x;
    const bool repeat_y = bg.repeat == litehtml::background_repeat_repeat ||
                          bg.repeat == litehtml::background_repeat_repeat_y;
    // Past its edges an image repeats or, not repeating, keeps its edge
    // pixels (the clip below ends it), so scaling blends no background in.
    cairo_pattern_set_extend(
        pattern, repeat_x || repeat_y ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    cairo_save(cr);
    if (!repeat_x || !repeat_y) {
      cairo_rectangle(cr, repeat_x ? bg.clip_box.x : bg.position_x,
                      repeat_y ? bg.clip_box.y : bg.position_y,
                      repeat_x ? bg.clip_box.width : bg.image_size.width,
                      repeat_y ? bg.clip_box.height : bg.image_size.height);
      cairo_clip(cr);
    }
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
  }

  // Draws each tile of a gradient layer that shows within the current
  // clip as a gradient of its own, when few show: a tile larger than what
  // shows would otherwise be drawn whole into an image first, at a cost
  // that grows with the tile rather than the view. False when more show.
  static bool PaintSeenGradientTiles(cairo_t* cr,
                                     const litehtml::background_paint& bg) {
    const double w = bg.image_size.width;
    const double h = bg.image_size.height;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    cairo_clip_extents(cr, &left, &top, &right, &bottom);
    if (right <= left || bottom <= top) {
      return true;
    }
    const bool repeat_x = bg.repeat == litehtml::background_repeat_repeat ||
                          bg.repeat == litehtml::background_repeat_repeat_x;
    const bool repeat_y = bg.repeat == litehtml::background_repeat_repeat ||
                          bg.repeat == litehtml::background_repeat_repeat_y;
    // The first and last tile (counted from the placed one) along a side.
    const auto span = [](bool repeat, double at, double size, double from,
                         double to) {
      if (!repeat) {
        return std::pair<double, double>(0, 0);
      }
      return std::pair<double, double>(std::floor((from - at) / size),
                                       std::ceil((to - at) / size) - 1);
    };
    const auto [first_x, last_x] =
        span(repeat_x, bg.position_x, w, left, right);
    const auto [first_y, last_y] =
        span(repeat_y, bg.position_y, h, top, bottom);
    constexpr double kMostTiles = 4;
    if ((last_x - first_x + 1) * (last_y - first_y + 1) > kMostTiles) {
      return false;
    }
    for (double i = first_x; i <= last_x; ++i) {
      for (double j = first_y; j <= last_y; ++j) {
        const double x = bg.position_x + i * w;
        const double y = bg.position_y + j * h;
        // The tile's part within the clip, so no side of it passes what
        // the drawing's coordinates hold.
        const double x1 = std::max(x, left);
        const double y1 = std::max(y, top);
        const double x2 = std::min(x + w, right);
        const double y2 = std::min(y + h, bottom);
        if (x2 <= x1 || y2 <= y1) {
          continue;
        }
        cairo_save(cr);
        cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
        cairo_clip(cr);
        PaintGradient(cr, bg.image, x, y, w, h);
        cairo_restore(cr);
      }
    }
    return true;
  }

  // A gradient over its origin box or, given a tile, drawn once into a
  // tile at the target's resolution and painted as an image is.
  static void PaintGradientTiles(cairo_t* cr,
                                 const litehtml::background_paint& bg) {
    const int w = bg.image_size.width;
    const int h = bg.image_size.height;
    if (w <= 0 || h <= 0) {
      PaintGradient(cr, bg.image, bg.origin_box.x, bg.origin_box.y,
                    bg.origin_box.width, bg.origin_box.height);
      return;
    }
    if (PaintSeenGradientTiles(cr, bg)) {
      return;
    }
    const auto pixels = [&](double dx, double dy) {
      cairo_user_to_device_distance(cr, &dx, &dy);
      constexpr double kMostSide = 8192;
      return std::clamp(std::ceil(std::hypot(dx, dy)), 1.0, kMostSide);
    };
    const double tile_width = pixels(w, 0);
    const double tile_height = pixels(0, h);
    cairo_surface_t* tile = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(tile_width),
        static_cast<int>(tile_height));
    cairo_t* tile_cr = cairo_create(tile);
    cairo_scale(tile_cr, tile_width / w, tile_height / h);
    PaintGradient(tile_cr, bg.image, 0, 0, w, h);
    cairo_destroy(tile_cr);
    cairo_surface_flush(tile);
    PaintTile(cr, tile, tile_width, tile_height, bg);
    cairo_surface_destroy(tile);
  }

  void draw_borders(litehtml::uint_ptr hdc,
                    const litehtml::borders& borders,
                    const litehtml::position& pos,
                    bool) override {
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    FlushGlyphs(cr);
    if (masking_text_) {
      return;
    }
    const double l = pos.x, t = pos.y, r = pos.right(), b = pos.bottom();
    const double bl = borders.left.width, bt = borders.top.width,
                 br = borders.right.width, bb = borders.bottom.width;
    // A side's part of the border: the quadrilateral (x0, y0) .. (x3, y3),
    // filled, or for dashes and dots a stroke of `line` (the middle of the
    // side, or the ring's) through it.
    const auto side = [&](const litehtml::border& border,
                          std::initializer_list<double> corners,
                          const std::function<double()>& line) {
      if (!IsDrawn(border)) {
        return;
      }
      const double* at = corners.begin();
      cairo_save(cr);
      SetColor(cr, border.color);
      cairo_move_to(cr, at[0], at[1]);
      for (int i = 2; i < 8; i += 2) {
        cairo_line_to(cr, at[i], at[i + 1]);
      }
      cairo_close_path(cr);
      if (!IsPatterned(border)) {
        cairo_fill(cr);
        cairo_restore(cr);
        return;
      }
      // Hard edges between the sides' parts: no seam shows at a corner.
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
      cairo_clip(cr);
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
      StrokePatterned(cr, border, line);
      cairo_restore(cr);
    };
    cairo_save(cr);
    if (IsRounded(borders.radius)) {
      // A rounded border is the ring between the rounded box and its
      // padding box rounded by what is left of each radius; each side
      // takes its part of the ring up to the lines to the box's centre.
      const litehtml::border_radiuses outer = FittedRadii(pos, borders.radius);
      litehtml::position inside(
          pos.x + borders.left.width, pos.y + borders.top.width,
          pos.width - borders.left.width - borders.right.width,
          pos.height - borders.top.width - borders.bottom.width);
      litehtml::border_radiuses inner = outer;
      inner.top_left_x -= std::max(borders.left.width, borders.top.width);
      inner.top_right_x -= std::max(borders.right.width, borders.top.width);
      inner.bottom_right_x -=
          std::max(borders.right.width, borders.bottom.width);
      inner.bottom_left_x -= std::max(borders.left.width, borders.bottom.width);
      inner.fix_values();
      // Dashes and dots follow the ring's middle, once round it.
      const auto ring_middle = [&]() {
        const double w = borders.top.width / 2.0;
        const double middle[4] = {std::max(0.0, outer.top_left_x - w),
                                  std::max(0.0, outer.top_right_x - w),
                                  std::max(0.0, outer.bottom_right_x - w),
                                  std::max(0.0, outer.bottom_left_x - w)};
        cairo_new_path(cr);
        RoundedRectPathAt(cr, l + w, t + w, pos.width - 2 * w,
                          pos.height - 2 * w, middle);
        return -1.0;
      };
      RoundedRectPath(cr, pos, outer);
      if (inside.width > 0 && inside.height > 0) {
        RoundedRectPath(cr, inside, inner);
      }
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      const auto same = [&](const litehtml::border& other) {
        return other.width == borders.top.width &&
               other.style == borders.top.style &&
               other.color.red == borders.top.color.red &&
               other.color.green == borders.top.color.green &&
               other.color.blue == borders.top.color.blue &&
               other.color.alpha == borders.top.color.alpha;
      };
      if (same(borders.right) && same(borders.bottom) && same(borders.left)) {
        // One colour all round: the ring at once, with no seams.
        if (IsDrawn(borders.top)) {
          SetColor(cr, borders.top.color);
          if (IsPatterned(borders.top)) {
            cairo_clip(cr);
            StrokePatterned(cr, borders.top, ring_middle);
          } else {
            cairo_fill(cr);
          }
        }
        cairo_new_path(cr);
        cairo_restore(cr);
        return;
      }
      cairo_clip(cr);
      const double cx = (l + r) / 2, cy = (t + b) / 2;
      side(borders.top, {l, t, r, t, cx, cy, cx, cy}, ring_middle);
      side(borders.right, {r, t, r, b, cx, cy, cx, cy}, ring_middle);
      side(borders.bottom, {l, b, r, b, cx, cy, cx, cy}, ring_middle);
      side(borders.left, {l, t, l, b, cx, cy, cx, cy}, ring_middle);
      cairo_restore(cr);
      return;
    }
    // Each straight side's dashes run its whole length, corner to corner.
    const auto line = [&](double x0, double y0, double x1, double y1) {
      return [=]() {
        cairo_new_path(cr);
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        return std::hypot(x1 - x0, y1 - y0);
      };
    };
    side(borders.top, {l, t, r, t, r - br, t + bt, l + bl, t + bt},
         line(l, t + bt / 2, r, t + bt / 2));
    side(borders.right, {r, t, r, b, r - br, b - bb, r - br, t + bt},
         line(r - br / 2, t, r - br / 2, b));
    side(borders.bottom, {l, b, r, b, r - br, b - bb, l + bl, b - bb},
         line(l, b - bb / 2, r, b - bb / 2));
    side(borders.left, {l, t, l, b, l + bl, b - bb, l + bl, t + bt},
         line(l + bl / 2, t, l + bl / 2, b));
    cairo_restore(cr);
  }

  void set_caption(const char*) override {}
  void set_base_url(const char*) override {}
  void link(const std::shared_ptr<litehtml::document>&,
            const litehtml::element::ptr&) override {}
  void on_anchor_click(const char*, const litehtml::element::ptr&) override {}
  void set_cursor(const char*) override {}

  // Changes the text in place, reading it as UTF-8. Transforms other than these three leave it as
  // it is.
  void transform_text(std::string& text, litehtml::text_transform tt) override {
    if (tt == litehtml::text_transform_uppercase ||
        tt == litehtml::text_transform_lowercase ||
        tt == litehtml::text_transform_capitalize) {
      gchar* changed = nullptr;
      if (tt == litehtml::text_transform_uppercase) {
        // GLib returns a new string, since changing case can change the length in bytes; it is
        // copied into `text` and then freed.
        changed = g_utf8_strup(text.c_str(), -1);
      } else if (tt == litehtml::text_transform_lowercase) {
        changed = g_utf8_strdown(text.c_str(), -1);
      } else if (!text.empty()) {
        // Only the first character is raised, and it may take several bytes: in "élan" the first
        // two bytes are converted and "lan" is kept.
        const gchar* next = g_utf8_next_char(text.c_str());
        gchar* first = g_utf8_strup(text.c_str(), next - text.c_str());
        // `next` points into `text` itself, so the joined string is built completely before the
        // assignment replaces the buffer.
        text = std::string(first) + next;
        g_free(first);
        return;
      }
      if (changed) {
        text = changed;
        g_free(changed);
      }
    }
  }

  // The page's sheets come inside its markup, already loaded.
  void import_css(std::string& text,
                  const std::string&,
                  std::string&) override {
    // An empty text makes the engine add no rules for the import.
    text.clear();
  }

  void set_clip(const litehtml::position& pos,
                const litehtml::border_radiuses& radius,
                bool,
                bool) override {
    clips_.push_back({pos, radius});
  }
  void del_clip() override {
    if (!clips_.empty()) {
      clips_.pop_back();
    }
  }

  // While drawing, the viewport sits at the view's scroll offsets, where
  // the engine draws the fixed boxes; laying out places them from 0, 0.
  void get_client_rect(litehtml::position& client) const override {
    client = drawing_ ? litehtml::position(view_x_, view_y_, width_, height_)
                      : litehtml::position(0, 0, width_, height_);
  }

  void set_view_origin(int x, int y) {
    view_x_ = x;
    view_y_ = y;
  }

  // A canvas is a replaced box like an image: its bitmap comes through the
  // image source by the `src` its markup carries.
  std::shared_ptr<litehtml::element> create_element(
      const char* tag,
      const litehtml::string_map&,
      const std::shared_ptr<litehtml::document>& document) override {
    // Tag names are compared exactly. Both kinds become ReplacedImage, so they keep inline-block
    // behaviour and take their size from get_image_size.
    if (std::strcmp(tag, "canvas") == 0 || std::strcmp(tag, "img") == 0) {
      return std::make_shared<ReplacedImage>(document);
    }
    // Elements that paint by themselves get a callback to flush the queued words first, since
    // their drawing does not pass through the draw methods of this class.
    return NewPaintedElement(tag, document,
                             [this](cairo_t* cr) { FlushGlyphs(cr); });
  }

  void get_media_features(litehtml::media_features& media) const override {
    // Media queries are answered for the viewport of the last Lay; the device size is reported as
    // the same, so both kinds of width query agree.
    media.type = litehtml::media_type_screen;
    media.width = width_;
    media.height = height_;
    media.device_width = width_;
    media.device_height = height_;
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = 96;
  }

  void get_language(std::string& language,
                    std::string& culture) const override {
    language = "en";
    culture.clear();
  }

  // Affects later draws only; nothing is laid out again.
  void set_paint_backgrounds(bool paint) { paint_backgrounds_ = paint; }

  // Draws the whole layout on `cr`, whose transform maps CSS pixels.
  void Draw(cairo_t* cr, const litehtml::position& clip) {
    clips_.clear();
    // Text is drawn through one context that follows the target's transform
    // and font options; layouts made in it keep their shaping while both
    // stay the same (every page of a print), and lay out again if not.
    if (!draw_context_) {
      draw_context_ = pango_font_map_create_context(font_map_);
    }
    pango_cairo_update_context(cr, draw_context_);
    // Subtrees wholly above or below the region are left out of the walk:
    // a print draws each page of one layout.
    std::vector<litehtml::element*> left_out;
    LeaveOut(document_->root(), clip.top() - kDrawSlack,
             clip.bottom() + kDrawSlack, &left_out);
    drawing_ = true;
    document_->draw(reinterpret_cast<litehtml::uint_ptr>(cr), 0, 0, &clip);
    drawing_ = false;
    FlushGlyphs(cr);
    for (litehtml::element* element : left_out) {
      element->skip(false);
    }
  }

 private:
  struct Clip {
    litehtml::position box;
    litehtml::border_radiuses radius;
  };

  // How far past its boxes a subtree may still paint (glyphs above a short
  // line, list markers), in CSS pixels.
  static constexpr int kDrawSlack = 64;

  // Records the vertical span [top, bottom) of the boxes of `element` and
  // everything below it, in document pixels; returns it.
  std::pair<int, int> SpanOf(const litehtml::element::ptr& element) {
    std::pair<int, int> span(INT_MAX, INT_MIN);
    if (!element) {
      return span;
    }
    if (element->get_display() != litehtml::display_none) {
      litehtml::position box = element->get_placement();
      box.y -= element->padding_top() + element->border_top();
      box.height += element->padding_top() + element->border_top() +
                    element->padding_bottom() + element->border_bottom();
      span = {box.y, box.bottom()};
    }
    for (size_t i = 0; i < element->get_children_count(); ++i) {
      const std::pair<int, int> child =
          SpanOf(element->get_child(static_cast<int>(i)));
      span.first = std::min(span.first, child.first);
      span.second = std::max(span.second, child.second);
    }
    // A fixed box is drawn on the viewport wherever the document is
    // scrolled: neither it nor what holds it is left out.
    if (element->get_element_position() == litehtml::element_position_fixed) {
      span = {INT_MIN, INT_MAX};
    }
    spans_[element.get()] = span;
    return span;
  }

  // Marks the subtrees below `element` whose span misses [top, bottom) as
  // skipped, listing each in `left_out`.
  void LeaveOut(const litehtml::element::ptr& element,
                int top,
                int bottom,
                std::vector<litehtml::element*>* left_out) {
    if (!element) {
      return;
    }
    for (size_t i = 0; i < element->get_children_count(); ++i) {
      const litehtml::element::ptr child =
          element->get_child(static_cast<int>(i));
      auto found = spans_.find(child.get());
      if (!child || child->skip() || found == spans_.end()) {
        continue;
      }
      if (found->second.second <= top || found->second.first >= bottom) {
        child->skip(true);
        left_out->push_back(child.get());
      } else if (!IsScrolledElement(*child) &&
                 child->get_element_position() !=
                     litehtml::element_position_fixed) {
        LeaveOut(child, top, bottom, left_out);
      }
    }
  }

  // A text run shaped once for drawing, with what drawing it reads.
  struct DrawnText {
    // The map entry holds the one reference, given up in ReleaseDrawn.
    PangoLayout* layout = nullptr;
    // From the layout's top to its baseline, in pixels.
    double baseline = 0;
    int width = 0;
    // The context's serial the measures and glyphs were taken at.
    guint serial = 0;
    // A run of one font, left to right, kept as the glyphs to show
    // (positions from the baseline's start, in pixels) with its text and
    // clusters; no font when the layout is drawn whole instead.
    cairo_scaled_font_t* scaled_font = nullptr;
    // Cairo requires the clusters to cover exactly these glyphs and the bytes of `text`, so the
    // three are filled and emptied together.
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    std::string text;
  };

  // Keeps the glyphs of `drawn`'s layout when it is one line of one plain
  // left-to-right run, as showing the layout would place them.
  static void KeepGlyphs(DrawnText* drawn) {
    // Cleared first, so each early return below leaves the font null and draw_text shows the
    // layout whole.
    drawn->scaled_font = nullptr;
    drawn->glyphs.clear();
    drawn->clusters.clear();
    drawn->text.clear();
    // Text with a line break in it gives more than one line.
    if (pango_layout_get_line_count(drawn->layout) != 1) {
      return;
    }
    PangoLayoutLine* line = pango_layout_get_line_readonly(drawn->layout, 0);
    // A second run means the text changes font or direction, for instance where a fallback font
    // supplies some characters.
    if (!line || !line->runs || line->runs->next) {
      return;
    }
    const auto* run = static_cast<const PangoGlyphItem*>(line->runs->data);
    const PangoGlyphString* glyphs = run->glyphs;
    const PangoItem* item = run->item;
    // An odd level is right-to-left text. Extra attributes and run offsets change how Pango would
    // draw the run, and a plain glyph list would lose that.
    if (!glyphs || !item || item->analysis.level % 2 != 0 ||
        item->analysis.extra_attrs || run->y_offset || run->start_x_offset ||
        run->end_x_offset || glyphs->num_glyphs <= 0 ||
        !PANGO_IS_CAIRO_FONT(item->analysis.font)) {
      return;
    }
    const char* text = pango_layout_get_text(drawn->layout) + item->offset;
    int x = 0;
    for (int i = 0; i < glyphs->num_glyphs; ++i) {
      const PangoGlyphInfo& info = glyphs->glyphs[i];
      // An empty glyph has nothing to show, and an unknown one is drawn by Pango as a box with no
      // glyph in the font. Cluster offsets that fall break the forward order the queue relies on.
      // The font is still null at this point, so dropping the glyphs is enough.
      if (info.glyph == PANGO_GLYPH_EMPTY ||
          (info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) ||
          (i > 0 && glyphs->log_clusters[i] < glyphs->log_clusters[i - 1])) {
        drawn->glyphs.clear();
        return;
      }
      // `x` sums the widths in Pango units, while a glyph's own offset shifts that glyph alone.
      // Widths of 8192 and 6144 put the first glyph at 0, the second at 8 and a third at 14
      // pixels.
      drawn->glyphs.push_back(
          {info.glyph, (x + info.geometry.x_offset) / double{PANGO_SCALE},
           info.geometry.y_offset / double{PANGO_SCALE}});
      x += info.geometry.width;
    }
    // Groups neighbouring glyphs that share a cluster offset. Offsets 0, 0, 2 in a run of 3 bytes
    // give a cluster of 2 bytes and 2 glyphs, then one of 1 byte and 1 glyph; the last takes its
    // end from the run's length.
    for (int i = 0; i < glyphs->num_glyphs;) {
      int next = i + 1;
      while (next < glyphs->num_glyphs &&
             glyphs->log_clusters[next] == glyphs->log_clusters[i]) {
        ++next;
      }
      const int end =
          next < glyphs->num_glyphs ? glyphs->log_clusters[next] : item->length;
      drawn->clusters.push_back({end - glyphs->log_clusters[i], next - i});
      i = next;
    }
    drawn->text.assign(text, static_cast<size_t>(item->length));
    // Borrowed from the Pango font, which the layout keeps alive, so no reference is taken. It is
    // set last: a font here means that the glyphs, clusters and text are complete.
    drawn->scaled_font =
        pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(item->analysis.font));
  }

  // Queues the kept glyphs of `drawn` with their baseline starting at
  // (`x`, `baseline`): words of one font and colour in a row on one line
  // are shown as one run, which the PDF writes far faster than a run a
  // word. A line stays a run of its own, so one outside the clip is left
  // out whole, as when drawn word by word.
  void QueueGlyphs(cairo_t* cr,
                   const DrawnText& drawn,
                   const litehtml::web_color& color,
                   double x,
                   double baseline) {
    // A change of font, colour or baseline ends the run, because one show call has a single font
    // and source. Baselines are compared exactly, so words are joined only when their lines fall
    // on the same position.
    if (!queued_glyphs_.empty() &&
        (queued_font_ != drawn.scaled_font || queued_baseline_ != baseline ||
         queued_color_.red != color.red || queued_color_.green != color.green ||
         queued_color_.blue != color.blue ||
         queued_color_.alpha != color.alpha)) {
      FlushGlyphs(cr);
    }
    queued_font_ = drawn.scaled_font;
    queued_baseline_ = baseline;
    queued_color_ = color;
    // Kept positions count from the run's own start; adding the word's place makes them document
    // coordinates, so words with gaps between them can share one call.
    for (const cairo_glyph_t& glyph : drawn.glyphs) {
      queued_glyphs_.push_back({glyph.index, x + glyph.x, baseline + glyph.y});
    }
    queued_clusters_.insert(queued_clusters_.end(), drawn.clusters.begin(),
                            drawn.clusters.end());
    // Appended in the same order as the clusters, whose byte counts are read along this text one
    // after another.
    queued_text_ += drawn.text;
  }

  // Shows the queued glyphs; every other drawing comes after this.
  void FlushGlyphs(cairo_t* cr) {
    // Lets callers flush freely before painting, whether or not words are waiting.
    if (queued_glyphs_.empty()) {
      return;
    }
    cairo_save(cr);
    SetColor(cr, queued_color_);
    cairo_set_scaled_font(cr, queued_font_);
    // The text travels with the glyphs, so a PDF target can keep it for copying and searching.
    // Flags of zero mean the clusters run forward, which KeepGlyphs has made sure of.
    cairo_show_text_glyphs(
        cr, queued_text_.data(), static_cast<int>(queued_text_.size()),
        queued_glyphs_.data(), static_cast<int>(queued_glyphs_.size()),
        queued_clusters_.data(), static_cast<int>(queued_clusters_.size()),
        static_cast<cairo_text_cluster_flags_t>(0));
    cairo_restore(cr);
    // The borrowed font pointer is left behind but not used again until QueueGlyphs sets it, since
    // an empty queue is never shown.
    queued_glyphs_.clear();
    queued_clusters_.clear();
    queued_text_.clear();
  }

  // Finds or shapes `text` in the drawing context, then refreshes what was read from it if the
  // context has changed. The reference stays valid while other entries are added, as an
  // unordered_map does not move its elements, and ends with delete_font.
  const DrawnText& DrawnTextOf(const char* text, const LayoutFont* font) {
    std::unordered_map<std::string, DrawnText>& texts = drawn_[font];
    auto found = texts.find(text);
    if (found == texts.end()) {
      DrawnText drawn;
      drawn.layout = pango_layout_new(draw_context_);
      pango_layout_set_font_description(drawn.layout, font->description);
      pango_layout_set_text(drawn.layout, text, -1);
      // Copies the struct with its pointer; no reference is added, so the entry in the map is the
      // owner.
      found = texts.emplace(text, drawn).first;
    }
    DrawnText& drawn = found->second;
    const guint serial = pango_context_get_serial(draw_context_);
    // A new entry holds serial 0, which Pango never uses, so it is always filled in here. Serials
    // can wrap round, which is why they are tested for being different and not for being larger.
    if (drawn.serial != serial) {
      drawn.serial = serial;
      drawn.baseline =
          pango_layout_get_baseline(drawn.layout) / double{PANGO_SCALE};
      pango_layout_get_pixel_size(drawn.layout, &drawn.width, nullptr);
      KeepGlyphs(&drawn);
    }
    return drawn;
  }

  // The entries are cleared straight after their layouts are released, so no dangling pointer is
  // left to find.
  static void ReleaseDrawn(std::unordered_map<std::string, DrawnText>* texts) {
    for (auto& [text, drawn] : *texts) {
      g_object_unref(drawn.layout);
    }
    texts->clear();
  }

  // The border boxes whose corners are smoothed (the runtime's own
  // property, a percentage), with the smoothing from 0 to 1. The painter
  // is handed boxes, not elements: a background is matched by its box.
  void FindSmoothedBoxes() {
    // Walks the indexed elements, so it depends on Index having run on a rendered document.
    smoothed_boxes_.clear();
    for (const auto& [index, element] : elements_) {
      const char* value =
          element->get_style_property("-vireo-corner-smoothing", false);
      if (!value) {
        continue;
      }
      char* end = nullptr;
      const double percent = std::strtod(value, &end);
      // Accepts a number followed directly by a percent sign and nothing else: "60%" passes, while
      // "60", "60 %" and "inf%" do not. Values outside the range are clamped, so "150%" counts as
      // 1.
      if (end == value || std::string_view(end) != "%" ||
          !std::isfinite(percent)) {
        continue;
      }
      // Widened from the content box to the border box, which is what BackgroundOutline compares
      // with; if the two were computed differently, no match would be found.
      litehtml::position box = element->get_placement();
      box.x -= element->padding_left() + element->border_left();
      box.y -= element->padding_top() + element->border_top();
      box.width += element->padding_left() + element->border_left() +
                   element->padding_right() + element->border_right();
      box.height += element->padding_top() + element->border_top() +
                    element->padding_bottom() + element->border_bottom();
      smoothed_boxes_.emplace_back(box, std::clamp(percent / 100.0, 0.0, 1.0));
    }
  }

  // Compares position and size exactly. When several elements share a box, the first by layout
  // index decides. Without a match, or with a smoothing of 0, the ordinary rounded outline is
  // used.
  void BackgroundOutline(cairo_t* cr, const litehtml::background_paint& bg) {
    const litehtml::position& box = bg.border_box;
    const auto found = std::find_if(
        smoothed_boxes_.begin(), smoothed_boxes_.end(), [&](const auto& entry) {
          return entry.first.x == box.x && entry.first.y == box.y &&
                 entry.first.width == box.width &&
                 entry.first.height == box.height;
        });
    if (found == smoothed_boxes_.end() || found->second <= 0) {
      RoundedRectPath(cr, box, bg.border_radius);
      return;
    }
    const litehtml::border_radiuses& r = bg.border_radius;
    SkPath path;
    // Takes both radii of each corner, in the order top left, top right, bottom right, bottom
    // left.
    BuildSmoothedCornerPath(
        &path, SkRect::MakeXYWH(box.x, box.y, box.width, box.height),
        static_cast<float>(found->second),
        {gfx::PointF(r.top_left_x, r.top_left_y),
         gfx::PointF(r.top_right_x, r.top_right_y),
         gfx::PointF(r.bottom_right_x, r.bottom_right_y),
         gfx::PointF(r.bottom_left_x, r.bottom_left_y)});
    cairo_new_sub_path(cr);
    // Copies the path into Cairo verb by verb; `x` and `y` are the end point, and a cubic has its
    // two control points besides.
    for (const SkPath::Element& e : path.elements()) {
      switch (e.verb) {
        case SkPath::Verb::kMove:
          cairo_move_to(cr, e.x, e.y);
          break;
        case SkPath::Verb::kLine:
          cairo_line_to(cr, e.x, e.y);
          break;
        case SkPath::Verb::kCubic:
          cairo_curve_to(cr, e.x1, e.y1, e.x2, e.y2, e.x, e.y);
          break;
        case SkPath::Verb::kClose:
          cairo_close_path(cr);
          break;
      }
    }
  }

  int text_width_of(const char* text, const LayoutFont* font) const {
    // A null font or text measures 0, before either can be used as a key.
    if (!font || !text) {
      return 0;
    }
    // The same words come back often, and each is measured more than once.
    std::unordered_map<std::string, int>& widths = widths_[font];
    auto found = widths.find(text);
    if (found != widths.end()) {
      return found->second;
    }
    // Measured in `context_`, which is never fitted to a target, so line breaks do not depend on
    // the scale or surface that is painted later.
    PangoLayout* layout = pango_layout_new(context_);
    pango_layout_set_font_description(layout, font->description);
    pango_layout_set_text(layout, text, -1);
    int width = 0;
    pango_layout_get_pixel_size(layout, &width, nullptr);
    g_object_unref(layout);
    widths.emplace(text, width);
    return width;
  }

  // Null when no source is set, the source has no such image, or the bitmap has no pixels, so
  // callers need a single test.
  const SkBitmap* Image(const std::string& url) const {
    if (!images_ || !*images_) {
      return nullptr;
    }
    const SkBitmap* image = images_->Run(url);
    return image && image->getPixels() ? image : nullptr;
  }

  void Index(const litehtml::element::ptr& element) {
    if (!element) {
      return;
    }
    const char* value = element->get_attr(kLayoutIndexAttribute);
    if (value) {
      // If two elements carry the same index, the later one in document order replaces the
      // earlier.
      elements_[std::atoi(value)] = element;
    }
    for (size_t i = 0; i < element->get_children_count(); ++i) {
      Index(element->get_child(static_cast<int>(i)));
    }
  }

  const ImageSource* const images_;
  // The renderer's fonts with the pages' own; the markup's table maps
  // family names to the faces among them.
  PangoFontMap* const font_map_;
  WebFontTable web_fonts_;
  PangoContext* const context_;
  // Text runs of each live font shaped for drawing, in `draw_context_`.
  std::unordered_map<const LayoutFont*,
                     std::unordered_map<std::string, DrawnText>>
      drawn_;
  PangoContext* draw_context_ = nullptr;
  // Words queued to be shown as one run, and their font and colour.
  std::vector<cairo_glyph_t> queued_glyphs_;
  std::vector<cairo_text_cluster_t> queued_clusters_;
  std::string queued_text_;
  cairo_scaled_font_t* queued_font_ = nullptr;
  double queued_baseline_ = 0;
  litehtml::web_color queued_color_;
  // Each element's vertical span with its subtree, from the last layout.
  std::unordered_map<const litehtml::element*, std::pair<int, int>> spans_;
  // Measured text widths of each live font.
  mutable std::unordered_map<const LayoutFont*,
                             std::unordered_map<std::string, int>>
      widths_;
  bool paint_backgrounds_ = true;
  // While a box's text is drawn as the mask of its background: only
  // glyphs are drawn, all opaque.
  bool masking_text_ = false;
  litehtml::context master_;
  litehtml::document::ptr document_;
  // The markup `document_` is laid out from; empty when it was only
  // styled.
  std::string laid_markup_;
  std::map<int, litehtml::element::ptr> elements_;
  std::vector<Clip> clips_;
  std::vector<std::pair<litehtml::position, double>> smoothed_boxes_;
  int width_ = 0;
  int height_ = 0;
  // The viewport's place on the document while drawing (see
  // `get_client_rect`).
  int view_x_ = 0;
  int view_y_ = 0;
  bool drawing_ = false;
};

// Passes on the address of the member; the container reads it only when an image is looked up.
PageLayout::PageLayout()
    : container_(std::make_unique<Container>(&image_source_)) {}

// Defined here because the unique_ptr's deleter needs the complete Container type.
PageLayout::~PageLayout() = default;

void PageLayout::Lay(const std::string& markup, int width, int height) {
  container_->Lay(markup, width, height, /*render=*/true);
}

void PageLayout::Style(const std::string& markup, int width, int height) {
  container_->Lay(markup, width, height, /*render=*/false);
}

namespace {

void CollectBackgroundImages(const litehtml::element::ptr& element,
                             std::set<std::string>* seen,
                             std::vector<std::string>* images) {
  if (!element || element->get_display() == litehtml::display_none) {
    return;
  }
  const litehtml::background* background = element->get_background(true);
  if (background && !background->m_image.empty() &&
      !std::string_view(background->m_image).starts_with(kGradientScheme) &&
      seen->insert(background->m_image).second) {
    images->push_back(background->m_image);
  }
  if (const auto* layered =
          dynamic_cast<const LayeredBackground*>(element.get())) {
    for (std::string& image : layered->LowerLayerImages()) {
      if (seen->insert(image).second) {
        images->push_back(std::move(image));
      }
    }
  }
  for (size_t i = 0; i < element->get_children_count(); ++i) {
    CollectBackgroundImages(element->get_child(static_cast<int>(i)), seen,
                            images);
  }
}

}  // namespace

std::vector<std::string> PageLayout::BackgroundImages() const {
  std::vector<std::string> images;
  std::set<std::string> seen;
  if (container_->document()) {
    CollectBackgroundImages(container_->document()->root(), &seen, &images);
  }
  return images;
}

// Fills the whole target with `background`, then maps the region's corner to pixel 0, 0 and
// multiplies by `scale`. With a region at (100, 200) and a scale of 2, the page point (110, 205)
// lands on pixel (20, 10).
bool PageLayout::Paint(SkBitmap* target,
                       const gfx::Rect& region,
                       float scale,
                       SkColor background) const {
  // Written as a negated test so that a scale that is not a number is refused along with zero and
  // negative ones.
  if (!container_->document() || !target || !target->getPixels() ||
      !(scale > 0)) {
    return false;
  }
  cairo_surface_t* surface = SurfaceOf(*target);
  // Cairo reports a failure through the status of the surface it returns, and that surface is
  // destroyed like any other.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_t* cr = cairo_create(surface);
  // The source operator replaces old pixels outright, so a transparent background really clears
  // the target. Blending is switched back on before the page is drawn.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(
      cr, SkColorGetR(background) / 255.0, SkColorGetG(background) / 255.0,
      SkColorGetB(background) / 255.0, SkColorGetA(background) / 255.0);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  // Scaling is set before the translation, so the region's offset is taken in CSS pixels and only
  // then scaled.
  cairo_scale(cr, scale, scale);
  cairo_translate(cr, -region.x(), -region.y());
  cairo_rectangle(cr, region.x(), region.y(), region.width(), region.height());
  cairo_clip(cr);
  container_->Draw(cr, litehtml::position(region.x(), region.y(),
                                          region.width(), region.height()));
  // Drawn after the layout, under the same transform and clip, so the marks lie on top of the
  // text.
  DrawSpellingMarks(*this, cr);
  cairo_destroy(cr);
  // Finishes pending drawing into the borrowed pixels before the surface is dropped.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  return true;
}

namespace {

// The nearest fixed box holding `element` (or itself); null if none.
litehtml::element::ptr FixedHolderOf(litehtml::element::ptr element) {
  for (; element; element = element->parent()) {
    if (element->get_element_position() == litehtml::element_position_fixed) {
      return element;
    }
  }
  return nullptr;
}

// Where `element`'s content box is on the document, or, inside a fixed
// box, on the viewport: the engine places a fixed box from the viewport's
// origin, not from its parent's box.
litehtml::position PlacementOf(const litehtml::element::ptr& element) {
  litehtml::position box = element->get_placement();
  if (const litehtml::element::ptr fixed = FixedHolderOf(element)) {
    const litehtml::position holder = fixed->get_placement();
    const litehtml::position& own = fixed->get_position();
    box.x -= holder.x - own.x;
    box.y -= holder.y - own.y;
  }
  return box;
}

// `element`'s border box where it is placed (see PlacementOf).
gfx::Rect PlacedBorderBox(const litehtml::element::ptr& element) {
  litehtml::position box = PlacementOf(element);
  box.x -= element->padding_left() + element->border_left();
  box.y -= element->padding_top() + element->border_top();
  box.width += element->padding_left() + element->border_left() +
               element->padding_right() + element->border_right();
  box.height += element->padding_top() + element->border_top() +
                element->padding_bottom() + element->border_bottom();
  return gfx::Rect(box.x, box.y, box.width, box.height);
}

gfx::Rect Together(const std::optional<gfx::Rect>& a, const gfx::Rect& b) {
  if (!a) {
    return b;
  }
  const int left = std::min(a->x(), b.x());
  const int top = std::min(a->y(), b.y());
  return gfx::Rect(left, top, std::max(a->right(), b.right()) - left,
                   std::max(a->bottom(), b.bottom()) - top);
}

bool IsRowGroup(litehtml::style_display display) {
  return display == litehtml::display_table_row_group ||
         display == litehtml::display_table_header_group ||
         display == litehtml::display_table_footer_group;
}

// The cells of `element`'s table (none of a table inside one of them).
void CollectTableCells(const litehtml::element::ptr& element,
                       std::vector<litehtml::element::ptr>* cells) {
  for (size_t i = 0; i < element->get_children_count(); ++i) {
    litehtml::element::ptr child = element->get_child(static_cast<int>(i));
    const litehtml::style_display display = child->get_display();
    if (display == litehtml::display_table_cell) {
      cells->push_back(child);
    } else if (display == litehtml::display_table_row || IsRowGroup(display)) {
      CollectTableCells(child, cells);
    }
  }
}

// A row's box: across its table's columns, from its cells' top to the
// bottom of the shortest (a cell spanning rows reaches past its row);
// none for a row without cells.
std::optional<gfx::Rect> RowBox(const litehtml::element::ptr& row) {
  litehtml::element::ptr table = row->parent();
  while (table && table->get_display() != litehtml::display_table &&
         table->get_display() != litehtml::display_inline_table) {
    table = table->parent();
  }
  std::optional<gfx::Rect> across;
  std::vector<litehtml::element::ptr> cells;
  if (table) {
    CollectTableCells(table, &cells);
  }
  for (const litehtml::element::ptr& cell : cells) {
    const gfx::Rect box = PlacedBorderBox(cell);
    across = Together(across, box);
  }
  std::optional<int> top, bottom;
  for (size_t i = 0; i < row->get_children_count(); ++i) {
    litehtml::element::ptr cell = row->get_child(static_cast<int>(i));
    if (cell->get_display() != litehtml::display_table_cell) {
      continue;
    }
    const gfx::Rect box = PlacedBorderBox(cell);
    top = top ? std::min(*top, box.y()) : box.y();
    bottom = bottom ? std::min(*bottom, box.bottom()) : box.bottom();
  }
  if (!top || !across) {
    return std::nullopt;
  }
  return gfx::Rect(across->x(), *top, across->width(), *bottom - *top);
}

// A row group's box: its rows' together; none without one.
std::optional<gfx::Rect> RowGroupBox(const litehtml::element::ptr& group) {
  std::optional<gfx::Rect> rows;
  for (size_t i = 0; i < group->get_children_count(); ++i) {
    litehtml::element::ptr row = group->get_child(static_cast<int>(i));
    if (row->get_display() != litehtml::display_table_row) {
      continue;
    }
    if (std::optional<gfx::Rect> box = RowBox(row)) {
      rows = Together(rows, *box);
    }
  }
  return rows;
}

}  // namespace

void PageLayout::set_view_origin(int x, int y) {
  container_->set_view_origin(x, y);
}

bool PageLayout::InView(int index) const {
  auto found = container_->elements().find(index);
  return found != container_->elements().end() &&
         FixedHolderOf(found->second) != nullptr;
}

std::optional<gfx::Rect> PageLayout::BoxOf(int index) const {
  auto found = container_->elements().find(index);
  if (found == container_->elements().end()) {
    return std::nullopt;
  }
  const litehtml::element::ptr& element = found->second;
  const litehtml::style_display display = element->get_display();
  if (display == litehtml::display_none) {
    return std::nullopt;
  }
  // Rows and row groups hold no placement of their own: their cells do.
  if (display == litehtml::display_table_row) {
    if (std::optional<gfx::Rect> box = RowBox(element)) {
      return box;
    }
  } else if (IsRowGroup(display)) {
    if (std::optional<gfx::Rect> box = RowGroupBox(element)) {
      return box;
    }
  }
  if (display == litehtml::display_inline ||
      display == litehtml::display_inline_text) {
    // An inline element's boxes are its line fragments, placed in the
    // block that holds its lines; their union is its box.
    litehtml::position::vector fragments;
    element->get_inline_boxes(fragments);
    if (fragments.empty()) {
      return std::nullopt;
    }
    litehtml::element::ptr block = element->parent();
    while (block && (block->get_display() == litehtml::display_inline ||
                     block->get_display() == litehtml::display_inline_text)) {
      block = block->parent();
    }
    const litehtml::position origin =
        block ? PlacementOf(block) : litehtml::position();
    int left = fragments[0].x, top = fragments[0].y;
    int right = fragments[0].right(), bottom = fragments[0].bottom();
    for (const litehtml::position& fragment : fragments) {
      left = std::min(left, fragment.x);
      top = std::min(top, fragment.y);
      right = std::max(right, fragment.right());
      bottom = std::max(bottom, fragment.bottom());
    }
    return gfx::Rect(origin.x + left, origin.y + top, right - left,
                     bottom - top);
  }
  return PlacedBorderBox(element);
}

std::vector<PageLayout::Box> PageLayout::Boxes() const {
  const auto& elements = container_->elements();
  std::vector<Box> boxes(elements.empty() ? 0 : elements.rbegin()->first + 1);
  for (const auto& [index, element] : elements) {
    if (index < 0) {
      continue;
    }
    std::optional<gfx::Rect> box = BoxOf(index);
    if (!box) {
      continue;
    }
    Box& out = boxes[static_cast<size_t>(index)];
    out.present = true;
    out.in_view = InView(index);
    out.border_box = *box;
    out.border_left = element->border_left();
    out.border_top = element->border_top();
    out.border_right = element->border_right();
    out.border_bottom = element->border_bottom();
  }
  return boxes;
}

// The engine finds the element at the point, and IndexOf climbs to one with an index. Without a
// document, or with nothing at the point, the answer is -1.
int PageLayout::ElementAt(int x, int y) const {
  const litehtml::document::ptr& document = container_->document();
  if (!document || !document->root()) {
    return -1;
  }
  return container_->IndexOf(
      document->root()->get_element_by_point(x, y, x, y));
}

int PageLayout::document_width() const {
  return container_->document() ? container_->document()->width() : 0;
}

int PageLayout::document_height() const {
  return container_->document() ? container_->document()->height() : 0;
}

void PageLayout::set_paint_backgrounds(bool paint) {
  container_->set_paint_backgrounds(paint);
}

// Draws under the caller's own transform, as for the pages of a print. Unlike Paint it fills no
// background, sets no clip and adds no spelling marks; the region tells the walk what to leave
// out.
bool PageLayout::DrawOn(cairo_t* cr, const gfx::Rect& region) const {
  if (!container_->document() || !cr) {
    return false;
  }
  container_->Draw(cr, litehtml::position(region.x(), region.y(),
                                          region.width(), region.height()));
  return true;
}

namespace {

// Descends to the elements without children and records their top and bottom in document pixels. A
// subtree that is not displayed is passed over whole.
void CollectLeafSpans(const litehtml::element::ptr& element,
                      std::vector<std::pair<int, int>>* spans) {
  if (!element || element->get_display() == litehtml::display_none) {
    return;
  }
  const size_t count = element->get_children_count();
  if (count == 0) {
    const litehtml::position box = element->get_placement();
    // A leaf without height takes up no vertical room and adds no span.
    if (box.height > 0) {
      spans->emplace_back(box.y, box.y + box.height);
    }
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    CollectLeafSpans(element->get_child(static_cast<int>(i)), spans);
  }
}

bool StyleIs(const litehtml::element::ptr& element,
             const char* property,
             const char* value) {
  // Asks for the element's own value, not an inherited one, and compares the text exactly.
  const char* found = element->get_style_property(property, false);
  return found && std::string(found) == value;
}

}  // namespace

std::vector<std::pair<int, int>> PageLayout::LeafSpans() const {
  std::vector<std::pair<int, int>> spans;
  if (container_->document()) {
    CollectLeafSpans(container_->document()->root(), &spans);
  }
  return spans;
}

// Breaks come in order of layout index and are neither sorted by height nor freed of duplicates: a
// break after one element and before the next can both give 300.
std::vector<int> PageLayout::ForcedBreaks() const {
  std::vector<int> breaks;
  for (const auto& [index, element] : container_->elements()) {
    const bool before = StyleIs(element, "page-break-before", "always") ||
                        StyleIs(element, "break-before", "page");
    const bool after = StyleIs(element, "page-break-after", "always") ||
                       StyleIs(element, "break-after", "page");
    if (!before && !after) {
      continue;
    }
    // An element without a box has no position to break at, so its request is dropped.
    std::optional<gfx::Rect> box = BoxOf(index);
    if (!box) {
      continue;
    }
    if (before) {
      breaks.push_back(box->y());
    }
    if (after) {
      breaks.push_back(box->bottom());
    }
  }
  return breaks;
}

// Collects links with their target and headings with their level and text, in order of layout
// index. Both need a box to be listed.
std::vector<PageLayout::Mark> PageLayout::Marks() const {
  std::vector<Mark> marks;
  for (const auto& [index, element] : container_->elements()) {
    const char* tag = element->get_tagName();
    if (!tag) {
      continue;
    }
    const std::string name = tag;
    Mark mark;
    if (name == "a") {
      const char* href = element->get_attr("href");
      // An anchor without a target, or with an empty one, is not a link.
      if (!href || !*href) {
        continue;
      }
      mark.text = href;
    } else if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' &&
               name[1] <= '6') {
      // The digit becomes the level, so "h3" gives 3.
      mark.level = name[1] - '0';
      element->get_text(mark.text);
    } else {
      continue;
    }
    std::optional<gfx::Rect> box = BoxOf(index);
    if (!box) {
      continue;
    }
    mark.box = *box;
    marks.push_back(std::move(mark));
  }
  return marks;
}

namespace {

// The text elements under `element` that belong to no other laid-out
// element (anonymous boxes are looked into), in order.
void CollectText(const litehtml::element::ptr& element,
                 std::vector<litehtml::element::ptr>* pieces) {
  const size_t count = element->get_children_count();
  for (size_t i = 0; i < count; ++i) {
    litehtml::element::ptr child = element->get_child(static_cast<int>(i));
    if (!child || child->get_display() == litehtml::display_none) {
      continue;
    }
    if (std::dynamic_pointer_cast<litehtml::el_text>(child)) {
      pieces->push_back(child);
    } else if (!child->get_attr(kLayoutIndexAttribute)) {
      // An element with an index of its own is not entered, as its text is reported when it is
      // asked for by that index.
      CollectText(child, pieces);
    }
  }
}

// The length in UTF-16 units of the UTF-8 sequence led by `lead`.
int Utf16Units(unsigned char lead) {
  // Four-byte sequences encode characters above U+FFFF, which UTF-16 writes as a surrogate pair.
  return lead >= 0xF0 ? 2 : 1;
}

// A stray continuation byte counts as 1, so a loop stepping by this length always moves forward.
int Utf8Length(unsigned char lead) {
  if (lead >= 0xF0)
    return 4;
  if (lead >= 0xE0)
    return 3;
  if (lead >= 0xC0)
    return 2;
  return 1;
}

}  // namespace

// Gives each text run with its box and the x of each boundary between UTF-16 units, counted from
// the run's left. There is one more edge than units: an "a" 8 wide followed by an emoji that
// brings the total to 20 gives 0, 8, 20, 20.
std::vector<PageLayout::TextPiece> PageLayout::TextPiecesOf(int index) const {
  std::vector<TextPiece> out;
  auto found = container_->elements().find(index);
  if (found == container_->elements().end() ||
      found->second->get_display() == litehtml::display_none) {
    return out;
  }
  std::vector<litehtml::element::ptr> pieces;
  CollectText(found->second, &pieces);
  for (const litehtml::element::ptr& piece : pieces) {
    TextPiece text;
    piece->get_text(text.text);
    const litehtml::position box = piece->get_placement();
    text.box = gfx::Rect(box.x, box.y, box.width, box.height);
    const litehtml::uint_ptr font = piece->get_font();
    text.edges.push_back(0);
    for (size_t at = 0; at < text.text.size();) {
      const auto lead = static_cast<unsigned char>(text.text[at]);
      // Stops at the end of the text when the last sequence is cut short.
      at = std::min(text.text.size(), at + Utf8Length(lead));
      // Measures the whole prefix each time instead of adding up characters, so kerning and
      // ligatures are counted as they are in the layout.
      const int width =
          font ? container_->MeasureText(text.text.substr(0, at).c_str(), font)
               : 0;
      // A space may lay out wider or narrower than it measures alone.
      const int edge = std::min(width, box.width);
      // Both halves of a surrogate pair get the same edge, so no boundary falls inside the
      // character.
      for (int unit = 0; unit < Utf16Units(lead); ++unit) {
        text.edges.push_back(edge);
      }
    }
    if (!text.edges.empty()) {
      // The last edge is set to the box's own width, so the edges end exactly where the run does
      // even if it measures differently.
      text.edges.back() = box.width;
    }
    out.push_back(std::move(text));
  }
  return out;
}

std::map<int, std::string> PageLayout::AttributeValues(const char* name) const {
  std::map<int, std::string> values;
  for (const auto& [index, element] : container_->elements()) {
    // Elements without the attribute are left out, while an empty value is kept.
    if (const char* value = element->get_attr(name)) {
      values[index] = value;
    }
  }
  return values;
}

// Lists the ancestors that cut off or scroll the element, outermost first. The element itself is
// not among them.
std::vector<PageLayout::ContentClip> PageLayout::ClipsAround(int index) const {
  std::vector<ContentClip> clips;
  auto found = container_->elements().find(index);
  if (found == container_->elements().end()) {
    return clips;
  }
  for (litehtml::element::ptr at = found->second->parent(); at;
       at = at->parent()) {
    const char* scroll = at->get_attr(kLayoutScrollAttribute);
    // Overflow values are ordered with visible lowest, so anything above it clips. A scroll
    // attribute counts on its own, whatever the overflow.
    if (!scroll && at->get_overflow() <= litehtml::overflow_visible) {
      continue;
    }
    ContentClip clip;
    if (scroll) {
      // Reads offsets such as "0,120"; a part that cannot be read keeps its initial value.
      std::sscanf(scroll, "%d,%d", &clip.scroll_x, &clip.scroll_y);
    }
    const litehtml::position box = at->get_placement();
    // The padding box: content plus padding, without the borders, which is where overflow is cut.
    clip.box = gfx::Rect(box.x - at->padding_left(), box.y - at->padding_top(),
                         box.width + at->padding_left() + at->padding_right(),
                         box.height + at->padding_top() + at->padding_bottom());
    // The walk goes from the inside out, so inserting at the front puts the outermost first.
    clips.insert(clips.begin(), clip);
  }
  return clips;
}

// Maps draggable elements to true and those that opt out to false; elements with neither value are
// absent.
std::map<int, bool> PageLayout::AppRegions() const {
  std::map<int, bool> regions;
  for (const auto& [index, element] : container_->elements()) {
    const char* value = element->get_style_property("app-region", false);
    // The prefixed name is read only when the plain one is missing, so a plain value wins even if
    // it is neither of the two known ones.
    if (!value) {
      value = element->get_style_property("-webkit-app-region", false);
    }
    if (value && std::string(value) == "drag") {
      regions[index] = true;
    } else if (value && std::string(value) == "no-drag") {
      regions[index] = false;
    }
  }
  return regions;
}

}  // namespace blink
