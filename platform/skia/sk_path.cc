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
