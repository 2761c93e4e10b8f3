/*
 * Turns drawing calls into a list of operations in device coordinates. A call converts its
 * geometry with the current offset and scale, fills in the fields its kind uses and appends the
 * result, so a later `Translate` or `Restore` leaves earlier operations as they were. `Save` and
 * `Restore` keep a stack of offset and scale together, while the recorded list only grows.
 */
#include "platform/ui/gfx/canvas.h"

#include <cmath>
#include <utility>

namespace gfx {

// The current scale starts at the image scale but can change later; `image_scale_` stays as given.
Canvas::Canvas(float image_scale)
    : image_scale_(image_scale), state_{Vector2d(), image_scale} {}

Canvas::~Canvas() = default;

Point Canvas::ToDevice(const Point& point) const {
  // The offset is in unscaled units, so it is added before scaling. At scale 1.25 with offset 2, x
  // = 3 becomes 5 * 1.25 = 6.25, then 6. Halves round away from zero.
  return Point(static_cast<int>(
                   std::lround((point.x() + state_.offset.x()) * state_.scale)),
               static_cast<int>(std::lround((point.y() + state_.offset.y()) *
                                            state_.scale)));
}

SkRect Canvas::ToDevice(const SkRect& rect) const {
  // Float shapes are not rounded, so they can keep fractions of a device pixel.
  const float dx = static_cast<float>(state_.offset.x());
  const float dy = static_cast<float>(state_.offset.y());
  return SkRect::MakeLTRB(
      (rect.fLeft + dx) * state_.scale, (rect.fTop + dy) * state_.scale,
      (rect.fRight + dx) * state_.scale, (rect.fBottom + dy) * state_.scale);
}

// Rebuilds the path group by group: rounded rectangles, ovals, rectangles, then the elements in
// their own order.
SkPath Canvas::ToDevice(const SkPath& path) const {
  const float dx = static_cast<float>(state_.offset.x());
  const float dy = static_cast<float>(state_.offset.y());
  const auto x = [&](float value) { return (value + dx) * state_.scale; };
  const auto y = [&](float value) { return (value + dy) * state_.scale; };
  SkPath out;
  for (const SkPath::RoundRect& r : path.round_rects()) {
    // Radii are lengths, so they take the scale but not the offset.
    out.addRoundRect(x(r.left), y(r.top), x(r.right), y(r.bottom),
                     r.radius_x * state_.scale, r.radius_y * state_.scale);
  }
  for (const SkRect& oval : path.ovals()) {
    out.addOval(ToDevice(oval));
  }
  for (const SkRect& rect : path.rects()) {
    out.addRect(ToDevice(rect));
  }
  for (const SkPath::Element& element : path.elements()) {
    switch (element.verb) {
      case SkPath::Verb::kMove:
        out.moveTo(x(element.x), y(element.y));
        break;
      case SkPath::Verb::kLine:
        out.lineTo(x(element.x), y(element.y));
        break;
      case SkPath::Verb::kCubic:
        out.cubicTo(x(element.x1), y(element.y1), x(element.x2), y(element.y2),
                    x(element.x), y(element.y));
        break;
      case SkPath::Verb::kClose:
        out.close();
        break;
    }
  }
  return out;
}

void Canvas::Record(Operation operation) {
  operations_.push_back(std::move(operation));
}

void Canvas::DrawLine(const Point& from, const Point& to, SkColor color) {
  Operation operation;
  operation.kind = Operation::Kind::kLine;
  operation.from = ToDevice(from);
  operation.to = ToDevice(to);
  operation.color = color;
  Record(std::move(operation));
}

void Canvas::DrawRect(const SkRect& rect, const SkPaint& flags) {
  Operation operation;
  operation.kind = Operation::Kind::kRect;
  operation.shape = ToDevice(rect);
  operation.flags = flags;
  // Repeats the paint's colour, so that readers find it in `color` for shapes as for lines and
  // fills.
  operation.color = flags.getColor();
  Record(std::move(operation));
}

void Canvas::DrawRoundRect(const SkRect& rect,
                           float radius,
                           const SkPaint& flags) {
  Operation operation;
  operation.kind = Operation::Kind::kRoundRect;
  operation.shape = ToDevice(rect);
  operation.radius = radius * state_.scale;
  operation.flags = flags;
  operation.color = flags.getColor();
  Record(std::move(operation));
}

void Canvas::DrawPath(const SkPath& path, const SkPaint& flags) {
  Operation operation;
  operation.kind = Operation::Kind::kPath;
  operation.path = ToDevice(path);
  operation.flags = flags;
  operation.color = flags.getColor();
  Record(std::move(operation));
}

// A clip is one more entry in the list: it does not alter the operations recorded after it, and
// its place among them is what tells a reader what it covers.
void Canvas::ClipRect(const SkRect& rect, SkClipOp op, bool anti_alias) {
  Operation operation;
  operation.kind = Operation::Kind::kClipRect;
  operation.shape = ToDevice(rect);
  operation.clip_op = op;
  operation.anti_alias = anti_alias;
  Record(std::move(operation));
}

void Canvas::ClipPath(const SkPath& path, SkClipOp op, bool anti_alias) {
  Operation operation;
  operation.kind = Operation::Kind::kClipPath;
  operation.path = ToDevice(path);
  operation.clip_op = op;
  operation.anti_alias = anti_alias;
  Record(std::move(operation));
}

void Canvas::FillRect(const Rect& rect, SkColor color) {
  // Both corners are rounded and the size is taken from them, so that neighbours still share an
  // edge. At scale 1.25, a width of 1 at x = 0 spans 0 to 1, and a width of 1 at x = 1 spans 1 to
  // 3.
  const Point origin = ToDevice(rect.origin());
  const Point end = ToDevice(Point(rect.right(), rect.bottom()));
  Operation operation;
  operation.kind = Operation::Kind::kFillRect;
  operation.rect =
      Rect(origin.x(), origin.y(), end.x() - origin.x(), end.y() - origin.y());
  operation.color = color;
  Record(std::move(operation));
}

void Canvas::DrawImageInt(const ImageSkia& image, int x, int y) {
  // A null image leaves no trace in the list.
  if (image.isNull()) {
    return;
  }
  const Point origin = ToDevice(Point(x, y));
  // The far corner is converted too, as in `FillRect`, so the recorded size is the image's scaled
  // size after rounding.
  const Point end = ToDevice(Point(x + image.width(), y + image.height()));
  Operation operation;
  operation.kind = Operation::Kind::kImage;
  operation.rect =
      Rect(origin.x(), origin.y(), end.x() - origin.x(), end.y() - origin.y());
  Record(std::move(operation));
}

// Adds to the offset in the units current at the call: unscaled ones normally, device pixels after
// `UndoDeviceScaleFactor`.
void Canvas::Translate(const Vector2d& offset) {
  state_.offset =
      Vector2d(state_.offset.x() + offset.x(), state_.offset.y() + offset.y());
}

void Canvas::Save() {
  saved_.push_back(state_);
}

void Canvas::Restore() {
  if (saved_.empty()) {
    return;
  }
  state_ = saved_.back();
  saved_.pop_back();
}

// Lasts until a `Restore` whose `Save` came before this call; without one it stays in force. At
// scale 1.5 an offset of 3 becomes 4.5, rounded to 5, which is where the origin already landed. A
// second call in a row returns 1.
float Canvas::UndoDeviceScaleFactor() {
  const float undone = state_.scale;
  // Later coordinates are device pixels: fold the offset into them.
  state_.offset =
      Vector2d(static_cast<int>(std::lround(state_.offset.x() * state_.scale)),
               static_cast<int>(std::lround(state_.offset.y() * state_.scale)));
  state_.scale = 1.0f;
  return undone;
}

}  // namespace gfx
