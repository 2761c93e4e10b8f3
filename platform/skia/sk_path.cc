/*
 * Records shapes into separate lists by kind, without computing any geometry. The builder methods
 * return the path so that calls can be chained, and the order between different kinds of shape is
 * not kept.
 */
#include "platform/skia/sk_path.h"

SkPath& SkPath::addRoundRect(float left,
                             float top,
                             float right,
                             float bottom,
                             float radius_x,
                             float radius_y) {
  round_rects_.push_back({left, top, right, bottom, radius_x, radius_y});
  return *this;
}

SkPath& SkPath::addOval(const SkRect& oval) {
  ovals_.push_back(oval);
  return *this;
}

SkPath& SkPath::addRect(const SkRect& rect) {
  rects_.push_back(rect);
  return *this;
}

SkPath& SkPath::moveTo(float x, float y) {
  elements_.push_back({Verb::kMove, x, y});
  return *this;
}

SkPath& SkPath::lineTo(float x, float y) {
  // A contour needs a starting point, so a line on an empty list begins at the origin; after a
  // close no new move is added.
  if (elements_.empty()) {
    moveTo(0, 0);
  }
  elements_.push_back({Verb::kLine, x, y});
  return *this;
}

SkPath& SkPath::cubicTo(float x1,
                        float y1,
                        float x2,
                        float y2,
                        float x3,
                        float y3) {
  if (elements_.empty()) {
    moveTo(0, 0);
  }
  // The end point goes first to match the field order of Element, with the control points behind
  // it.
  elements_.push_back({Verb::kCubic, x3, y3, x1, y1, x2, y2});
  return *this;
}

SkPath& SkPath::reset() {
  *this = SkPath();
  return *this;
}

SkPath& SkPath::close() {
  if (!elements_.empty()) {
    elements_.push_back({Verb::kClose, 0, 0});
  }
  return *this;
}

int SkPath::CountLines() const {
  int lines = 0;
  for (const Element& element : elements_) {
    lines += element.verb == Verb::kLine ? 1 : 0;
  }
  return lines;
}
