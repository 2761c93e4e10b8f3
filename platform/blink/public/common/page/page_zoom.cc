#include "platform/blink/public/common/page/page_zoom.h"

#include <cmath>

namespace blink {
namespace {

constexpr double kTextSizeMultiplierRatio = 1.2;

}  // namespace

double ZoomFactorToZoomLevel(double factor) {
  return std::log(factor) / std::log(kTextSizeMultiplierRatio);
}

double ZoomLevelToZoomFactor(double level) {
  return std::pow(kTextSizeMultiplierRatio, level);
}

}  // namespace blink
