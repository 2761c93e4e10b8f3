/*
 * Keeps one process-wide list of scale factors behind a mutex and copies it in and out, so callers
 * hold no reference into it once the lock is released.
 */
#include "platform/ui/base/resource/resource_scale_factor.h"

#include <mutex>

#include "platform/base/no_destructor.h"

namespace ui {
namespace {

struct ScaleFactors {
  std::mutex lock;
  std::vector<ResourceScaleFactor> factors = {k100Percent, k200Percent};
};

ScaleFactors& Factors() {
  // Built on first use and never destroyed, so late calls during process exit still find a live
  // mutex.
  static base::NoDestructor<ScaleFactors> factors;
  return *factors;
}

}  // namespace

void SetSupportedResourceScaleFactors(
    const std::vector<ResourceScaleFactor>& factors) {
  std::lock_guard<std::mutex> hold(Factors().lock);
  Factors().factors = factors;
}

std::vector<ResourceScaleFactor> GetSupportedResourceScaleFactors() {
  std::lock_guard<std::mutex> hold(Factors().lock);
  return Factors().factors;
}

}  // namespace ui
