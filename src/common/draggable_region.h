#ifndef SRC_COMMON_DRAGGABLE_REGION_H_
#define SRC_COMMON_DRAGGABLE_REGION_H_

#include "platform/content/public/common/draggable_region.h"

namespace vireo {

// The engine's record of a page's draggable or non-draggable area.
using DraggableRegion = content::DraggableRegion;

}  // namespace vireo

#endif  // SRC_COMMON_DRAGGABLE_REGION_H_
