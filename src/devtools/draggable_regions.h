#ifndef SRC_DEVTOOLS_DRAGGABLE_REGIONS_H_
#define SRC_DEVTOOLS_DRAGGABLE_REGIONS_H_

#include <memory>
#include <vector>

#include "platform/skia/sk_region.h"
#include "src/common/draggable_region.h"

namespace vireo {

// The points that move the window: each draggable area united, each other
// one cut out, in list order. Areas that are empty, or whose edges would
// pass the 32-bit limit, end at the limit or are skipped.
std::unique_ptr<SkRegion> DraggableRegionsToSkRegion(
    const std::vector<DraggableRegion>& regions);

}  // namespace vireo

#endif  // SRC_DEVTOOLS_DRAGGABLE_REGIONS_H_
