/*
 * Turns a list of draggable and non-draggable rectangles into one region, where a later rectangle
 * overrides earlier ones wherever they overlap.
 */
#include "src/devtools/draggable_regions.h"

#include <cstdint>
#include <limits>

namespace vireo {
namespace {

// Adds in 64 bits so the sum itself can't overflow, then clamps: 2147483000 + 1000 gives
// 2147483647 instead of wrapping to a negative edge.
int32_t SaturatingAdd(int32_t a, int32_t b) {
  const int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > std::numeric_limits<int32_t>::max()) {
    return std::numeric_limits<int32_t>::max();
  }
  if (sum < std::numeric_limits<int32_t>::min()) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(sum);
}

}  // namespace

std::unique_ptr<SkRegion> DraggableRegionsToSkRegion(
    const std::vector<DraggableRegion>& regions) {
  auto region = std::make_unique<SkRegion>();
  for (const DraggableRegion& area : regions) {
    if (area.width <= 0 || area.height <= 0) {
      continue;
    }
    const SkRegion::Rect rect = {area.x, area.y,
                                 SaturatingAdd(area.x, area.width),
                                 SaturatingAdd(area.y, area.height)};
    region->op(rect,
               area.draggable ? SkRegion::kUnion_Op : SkRegion::kDifference_Op);
  }
  return region;
}

}  // namespace vireo
