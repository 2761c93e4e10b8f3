#ifndef PLATFORM_UI_BASE_RESOURCE_RESOURCE_SCALE_FACTOR_H_
#define PLATFORM_UI_BASE_RESOURCE_RESOURCE_SCALE_FACTOR_H_

#include <vector>

#include "platform/ui/base/resource/resource_bundle.h"

namespace ui {

// The process's list of resource scale factors images are made for;
// 100 % and 200 % until replaced. Thread-safe.
void SetSupportedResourceScaleFactors(
    const std::vector<ResourceScaleFactor>& factors);
std::vector<ResourceScaleFactor> GetSupportedResourceScaleFactors();

}  // namespace ui

#endif  // PLATFORM_UI_BASE_RESOURCE_RESOURCE_SCALE_FACTOR_H_
