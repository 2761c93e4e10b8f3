#ifndef PLATFORM_BLINK_RENDERER_SMOOTHED_CORNER_PATH_H_
#define PLATFORM_BLINK_RENDERER_SMOOTHED_CORNER_PATH_H_

#include <array>

#include "platform/skia/sk_path.h"
#include "platform/skia/sk_rect.h"
#include "platform/ui/gfx/geometry/point.h"

namespace blink {

// How far a corner of radius r reaches along each edge is (k + t) * r for
// an effective smoothing t; an edge too short for its two corners shares
// itself by their radii, each corner's t being its share / r + c, never
// below 0. With c = -k a corner never reaches past its share.
inline constexpr float kCornerReach = 1.0f;         // k
inline constexpr float kCornerShareOffset = -1.0f;  // c
// A smoothing of 1 turns this much of each end of the corner's quarter
// circle into the curve that blends into the edge.
inline constexpr float kCornerSmoothingAngle = 0.7853981634f;  // pi / 4

// The outline of `rect` with smoothed corners: `smoothing` (0 to 1) for all
// four, radii in the order top-left, top-right, bottom-right, bottom-left
// (the x of each is the radius used). Clockwise from the top-left corner,
// closed; empty when the rectangle has no area.
void BuildSmoothedCornerPath(SkPath* path,
                             const SkRect& rect,
                             float smoothing,
                             const std::array<gfx::PointF, 4>& radii);

// One corner at `corner` (index 0 to 3 clockwise from the top-left):
// `incoming` is the effective smoothing along the edge that arrives at it,
// `outgoing` along the edge that leaves it.
void AddSmoothedCorner(SkPath* path,
                       float radius,
                       float incoming,
                       float outgoing,
                       const gfx::PointF& corner,
                       int index);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_SMOOTHED_CORNER_PATH_H_
