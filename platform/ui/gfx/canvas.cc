#include "platform/ui/gfx/canvas.h"

#include <cmath>

namespace gfx {

Canvas::Canvas(float image_scale)
    : image_scale_(image_scale), state_{Vector2d(), image_scale} {}

Canvas::~Canvas() = default;

Point Canvas::ToDevice(const Point& point) const {
  return Point(static_cast<int>(
                   std::lround((point.x() + state_.offset.x()) * state_.scale)),
               static_cast<int>(std::lround((point.y() + state_.offset.y()) *
                                            state_.scale)));
}

void Canvas::DrawLine(const Point& from, const Point& to, SkColor color) {
  operations_.push_back(
      {Operation::Kind::kLine, ToDevice(from), ToDevice(to), Rect(), color});
}

void Canvas::FillRect(const Rect& rect, SkColor color) {
  const Point origin = ToDevice(rect.origin());
  const Point end = ToDevice(Point(rect.right(), rect.bottom()));
  operations_.push_back(
      {Operation::Kind::kFillRect, Point(), Point(),
       Rect(origin.x(), origin.y(), end.x() - origin.x(), end.y() - origin.y()),
       color});
}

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
