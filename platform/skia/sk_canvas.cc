/*
 * Draws into a bitmap's pixels through cairo. The constructor wraps the pixels in a cairo surface
 * and context; a bitmap that cannot be wrapped leaves the context null, and the drawing and
 * clipping calls then do nothing. Shapes become one cairo path that is filled, stroked or clipped,
 * and draws save and restore cairo's state so that their colour, operator and font don't leak into
 * the next. Clips are the exception: they last until the matching `restore()`.
 */
#include "platform/skia/sk_canvas.h"

#include <cairo.h>

#include <cmath>

namespace {

using CairoPointer = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;
using SurfacePointer =
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// The colour goes in unpremultiplied, as cairo expects; cairo multiplies by alpha itself.
void SetSource(cairo_t* cr, SkColor color) {
  cairo_set_source_rgba(cr, SkColorGetR(color) / 255.0,
                        SkColorGetG(color) / 255.0, SkColorGetB(color) / 255.0,
                        SkColorGetA(color) / 255.0);
}

cairo_operator_t Operator(SkBlendMode mode) {
  switch (mode) {
    case SkBlendMode::kClear:
      return CAIRO_OPERATOR_CLEAR;
    case SkBlendMode::kSrc:
      return CAIRO_OPERATOR_SOURCE;
    case SkBlendMode::kSrcOver:
      return CAIRO_OPERATOR_OVER;
  }
  return CAIRO_OPERATOR_OVER;
}

// Adds a unit circle under a scaled transform. The points are fixed in device space as they are
// added, so restoring the transform leaves the ellipse in place and later strokes keep an even
// width. An empty oval must return early: scaling by 0 puts the context in a lasting error state.
void AddEllipse(cairo_t* cr, const SkRect& oval) {
  if (oval.isEmpty()) {
    return;
  }
  cairo_save(cr);
  cairo_translate(cr, (oval.fLeft + oval.fRight) / 2,
                  (oval.fTop + oval.fBottom) / 2);
  cairo_scale(cr, oval.width() / 2, oval.height() / 2);
  // Without a new sub-path, the arc would be joined by a line to the previous shape's last point.
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  cairo_restore(cr);
}

// Radii are cut to half a side, so a 100 x 40 rectangle with both radii 30 gets rx 30 and ry 20.
void AddRoundRect(cairo_t* cr, const SkPath::RoundRect& r) {
  const double rx = std::min<double>(r.radius_x, (r.right - r.left) / 2);
  const double ry = std::min<double>(r.radius_y, (r.bottom - r.top) / 2);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    return;
  }
  // Centre and start angle of each quarter turn, clockwise from the top right. `cairo_arc` draws a
  // line from the current point to its start, which supplies the straight sides.
  const double corners[4][3] = {{r.right - rx, r.top + ry, -M_PI / 2},
                                {r.right - rx, r.bottom - ry, 0},
                                {r.left + rx, r.bottom - ry, M_PI / 2},
                                {r.left + rx, r.top + ry, M_PI}};
  cairo_new_sub_path(cr);
  for (const auto& corner : corners) {
    cairo_save(cr);
    cairo_translate(cr, corner[0], corner[1]);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, corner[2], corner[2] + M_PI / 2);
    cairo_restore(cr);
  }
  cairo_close_path(cr);
}

// Everything joins a single path, so a translucent colour is not laid down twice where shapes
// overlap.
void AddPath(cairo_t* cr, const SkPath& path) {
  for (const SkPath::RoundRect& r : path.round_rects()) {
    AddRoundRect(cr, r);
  }
  for (const SkRect& oval : path.ovals()) {
    AddEllipse(cr, oval);
  }
  for (const SkRect& rect : path.rects()) {
    cairo_rectangle(cr, rect.fLeft, rect.fTop, rect.width(), rect.height());
  }
  for (const SkPath::Element& element : path.elements()) {
    switch (element.verb) {
      case SkPath::Verb::kMove:
        cairo_move_to(cr, element.x, element.y);
        break;
      case SkPath::Verb::kLine:
        cairo_line_to(cr, element.x, element.y);
        break;
      case SkPath::Verb::kCubic:
        cairo_curve_to(cr, element.x1, element.y1, element.x2, element.y2,
                       element.x, element.y);
        break;
      case SkPath::Verb::kClose:
        cairo_close_path(cr);
        break;
    }
  }
}

void SetFont(cairo_t* cr, const SkFont& font) {
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                         CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, font.getSize());
}

}  // namespace

// `cr` follows `surface` so that it is destroyed first. A null `cr` marks a canvas that cannot
// draw.
struct SkCanvasSurface {
  SurfacePointer surface{nullptr, &cairo_surface_destroy};
  CairoPointer cr{nullptr, &cairo_destroy};
  int width = 0;
  int height = 0;
};

// `bitmap_` holds a reference to the pixels, because the cairo surface only borrows the memory.
SkCanvas::SkCanvas(const SkBitmap& bitmap)
    : bitmap_(bitmap), surface_(std::make_unique<SkCanvasSurface>()) {
  if (bitmap.drawsNothing() || bitmap.colorType() != kN32_SkColorType) {
    return;
  }
  // Cairo's ARGB32 is premultiplied and native-endian, as N32 is here.
  surface_->surface.reset(cairo_image_surface_create_for_data(
      static_cast<unsigned char*>(bitmap.getPixels()), CAIRO_FORMAT_ARGB32,
      bitmap.width(), bitmap.height(), static_cast<int>(bitmap.rowBytes())));
  // On failure cairo returns an error surface, not null, so the status has to be asked.
  if (cairo_surface_status(surface_->surface.get()) != CAIRO_STATUS_SUCCESS) {
    surface_->surface.reset();
    return;
  }
  surface_->cr.reset(cairo_create(surface_->surface.get()));
  surface_->width = bitmap.width();
  surface_->height = bitmap.height();
}

SkCanvas::~SkCanvas() {
  if (surface_->surface) {
    surface_->cr.reset();
    cairo_surface_flush(surface_->surface.get());
  }
}

bool SkCanvas::peekPixels(SkPixmap* pixmap) const {
  if (bitmap_.drawsNothing()) {
    return false;
  }
  *pixmap = bitmap_.pixmap();
  return true;
}

// Replaces pixels instead of blending, so a transparent colour erases.
void SkCanvas::clear(SkColor color) {
  drawColor(color, SkBlendMode::kSrc);
}

void SkCanvas::drawColor(SkColor color, SkBlendMode mode) {
  cairo_t* cr = surface_->cr.get();
  if (!cr) {
    return;
  }
  cairo_save(cr);
  cairo_set_operator(cr, Operator(mode));
  SetSource(cr, color);
  // Covers the current clip region, not necessarily the whole canvas.
  cairo_paint(cr);
  cairo_restore(cr);
}

void SkCanvas::drawCircle(float cx,
                          float cy,
                          float radius,
                          const SkPaint& paint) {
  SkPath path;
  path.addOval(
      SkRect::MakeLTRB(cx - radius, cy - radius, cx + radius, cy + radius));
  drawPath(path, paint);
}

void SkCanvas::drawRect(const SkRect& rect, const SkPaint& paint) {
  SkPath path;
  path.addRect(rect);
  drawPath(path, paint);
}

void SkCanvas::drawPath(const SkPath& path, const SkPaint& paint) {
  cairo_t* cr = surface_->cr.get();
  if (!cr) {
    return;
  }
  cairo_save(cr);
  // The path is not part of the saved state, so one left over from an earlier call is discarded
  // here.
  cairo_new_path(cr);
  AddPath(cr, path);
  cairo_set_operator(cr, Operator(paint.getBlendMode()));
  cairo_set_antialias(
      cr, paint.isAntiAlias() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  SetSource(cr, paint.getColor());
  if (paint.getStyle() == SkPaint::kStroke_Style) {
    // Width 0 is a hairline: one pixel.
    cairo_set_line_width(cr, std::max(paint.getStrokeWidth(), 1.0f));
    cairo_stroke(cr);
  } else {
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

void SkCanvas::drawImage(const SkBitmap& bitmap, float x, float y) {
  cairo_t* cr = surface_->cr.get();
  if (!cr || bitmap.drawsNothing() || bitmap.colorType() != kN32_SkColorType) {
    return;
  }
  // Borrows the bitmap's memory for this call only: `cairo_restore` drops the context's hold on it
  // before `source` goes.
  SurfacePointer source(
      cairo_image_surface_create_for_data(
          static_cast<unsigned char*>(bitmap.getPixels()), CAIRO_FORMAT_ARGB32,
          bitmap.width(), bitmap.height(), static_cast<int>(bitmap.rowBytes())),
      &cairo_surface_destroy);
  if (cairo_surface_status(source.get()) != CAIRO_STATUS_SUCCESS) {
    return;
  }
  cairo_save(cr);
  cairo_set_source_surface(cr, source.get(), x, y);
  cairo_rectangle(cr, x, y, bitmap.width(), bitmap.height());
  cairo_fill(cr);
  cairo_restore(cr);
}

void SkCanvas::drawString(const std::string& text,
                          float x,
                          float y,
                          const SkFont& font,
                          const SkPaint& paint) {
  cairo_t* cr = surface_->cr.get();
  if (!cr || text.empty()) {
    return;
  }
  cairo_save(cr);
  SetFont(cr, font);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, paint.isAntiAlias()
                                                ? CAIRO_ANTIALIAS_GRAY
                                                : CAIRO_ANTIALIAS_NONE);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  SetSource(cr, paint.getColor());
  // `y` is the baseline, not the top of the text.
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
  cairo_restore(cr);
}

void SkCanvas::clipRect(const SkRect& rect, SkClipOp op, bool anti_alias) {
  SkPath path;
  path.addRect(rect);
  clipPath(path, op, anti_alias);
}

// There is no save and restore here, as that would undo the clip. The new region is intersected
// with the present one, so clips can only shrink until `restore()`.
void SkCanvas::clipPath(const SkPath& path, SkClipOp op, bool anti_alias) {
  cairo_t* cr = surface_->cr.get();
  if (!cr) {
    return;
  }
  cairo_new_path(cr);
  if (op == SkClipOp::kDifference) {
    // Everything but the shape: the canvas with the shape cut out.
    cairo_rectangle(cr, 0, 0, surface_->width, surface_->height);
    // Under even-odd, a point in a single shape on the canvas lies inside two outlines and counts
    // as outside, while the rest of the canvas lies in one. The rule is set back below because
    // later fills rely on winding.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  }
  AddPath(cr, path);
  cairo_set_antialias(
      cr, anti_alias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_clip(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

int SkCanvas::save() {
  if (surface_->cr) {
    cairo_save(surface_->cr.get());
  }
  return 0;
}

// Needs a matching `save()`: an extra `cairo_restore` leaves the context in an error state, after
// which it ignores drawing.
void SkCanvas::restore() {
  if (surface_->cr) {
    cairo_restore(surface_->cr.get());
  }
}
