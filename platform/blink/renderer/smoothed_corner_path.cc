#include "platform/blink/renderer/smoothed_corner_path.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace blink {
namespace {

// The effective smoothing of an edge's two corners.
std::pair<float, float> EdgeSmoothing(float length,
                                      float first,
                                      float second,
                                      float smoothing) {
  if (first <= 0 && second <= 0) {
    return {0, 0};
  }
  const float reach = kCornerReach + smoothing;
  if (length >= reach * first + reach * second) {
    return {smoothing, smoothing};
  }
  const float first_share = first / (first + second) * length;
  const float second_share = length - first_share;
  // A corner without a radius is a point: there is nothing to smooth.
  const auto of = [](float share, float radius) {
    return radius > 0 ? std::max(0.0f, share / radius + kCornerShareOffset)
                      : 0.0f;
  };
  return {of(first_share, first), of(second_share, second)};
}

// Maps a corner's own frame to the page: u runs into the rectangle along
// the outgoing edge, v along the incoming one; each index is a quarter
// turn of the one before.
gfx::PointF Place(const gfx::PointF& corner, int index, float u, float v) {
  switch (index) {
    case 0:
      return {corner.x() + u, corner.y() + v};
    case 1:
      return {corner.x() - v, corner.y() + u};
    case 2:
      return {corner.x() - u, corner.y() - v};
    default:
      return {corner.x() + v, corner.y() - u};
  }
}

}  // namespace

void AddSmoothedCorner(SkPath* path,
                       float radius,
                       float incoming,
                       float outgoing,
                       const gfx::PointF& corner,
                       int index) {
  const auto to = [&](const gfx::PointF& point) {
    if (index == 0) {
      path->moveTo(point.x(), point.y());
    } else {
      path->lineTo(point.x(), point.y());
    }
  };
  if (radius <= 0) {
    to(corner);
    return;
  }
  const auto at = [&](float u, float v) { return Place(corner, index, u, v); };
  const auto cubic = [&](const gfx::PointF& a, const gfx::PointF& b,
                         const gfx::PointF& c) {
    path->cubicTo(a.x(), a.y(), b.x(), b.y(), c.x(), c.y());
  };
  const float r = radius;
  // The quarter circle centred at (r, r) runs from angle `first` (off the
  // incoming edge) to `last`; the blends take the rest to the edges.
  const float first = incoming * kCornerSmoothingAngle;
  const float second = outgoing * kCornerSmoothingAngle;
  const float sweep = static_cast<float>(M_PI / 2) - first - second;
  // Where the arc starts and ends, and its direction of travel there.
  const float start_u = r - r * std::cos(first);
  const float start_v = r - r * std::sin(first);
  const float end_u = r - r * std::sin(second);
  const float end_v = r - r * std::cos(second);

  // In along the incoming edge, then the blend to the arc.
  const float in_reach = (kCornerReach + incoming) * r;
  to(at(0, in_reach));
  if (first > 0) {
    const float span = in_reach - start_v;
    // The arc's tangent, followed back, stays inside the edge.
    const float back = std::min(span / 3, start_u / std::sin(first));
    cubic(
        at(0, in_reach - span * 2 / 3),
        at(start_u - std::sin(first) * back, start_v + std::cos(first) * back),
        at(start_u, start_v));
  }
  if (sweep > 0) {
    const float handle = 4.0f / 3.0f * std::tan(sweep / 4) * r;
    cubic(at(start_u + std::sin(first) * handle,
             start_v - std::cos(first) * handle),
          at(end_u - std::cos(second) * handle,
             end_v + std::sin(second) * handle),
          at(end_u, end_v));
  }
  const float out_reach = (kCornerReach + outgoing) * r;
  if (second > 0) {
    const float span = out_reach - end_u;
    const float ahead = std::min(span / 3, end_v / std::sin(second));
    cubic(
        at(end_u + std::cos(second) * ahead, end_v - std::sin(second) * ahead),
        at(out_reach - span * 2 / 3, 0), at(out_reach, 0));
  }
}

void BuildSmoothedCornerPath(SkPath* path,
                             const SkRect& rect,
                             float smoothing,
                             const std::array<gfx::PointF, 4>& radii) {
  path->reset();
  smoothing = std::clamp(std::isnan(smoothing) ? 0.0f : smoothing, 0.0f, 1.0f);
  const float x = rect.x(), y = rect.y();
  const float width = rect.width(), height = rect.height();
  if (!(width > 0) || !(height > 0)) {
    return;
  }
  const float top_left = radii[0].x(), top_right = radii[1].x();
  const float bottom_right = radii[2].x(), bottom_left = radii[3].x();
  const auto [top_first, top_second] =
      EdgeSmoothing(width, top_left, top_right, smoothing);
  const auto [right_first, right_second] =
      EdgeSmoothing(height, top_right, bottom_right, smoothing);
  const auto [bottom_first, bottom_second] =
      EdgeSmoothing(width, bottom_right, bottom_left, smoothing);
  const auto [left_first, left_second] =
      EdgeSmoothing(height, bottom_left, top_left, smoothing);
  AddSmoothedCorner(path, top_left, left_second, top_first, {x, y}, 0);
  AddSmoothedCorner(path, top_right, top_second, right_first, {x + width, y},
                    1);
  AddSmoothedCorner(path, bottom_right, right_second, bottom_first,
                    {x + width, y + height}, 2);
  AddSmoothedCorner(path, bottom_left, bottom_second, left_first,
                    {x, y + height}, 3);
  path->close();
}

}  // namespace blink
