/*
 * Converts between zoom factors and levels, which are logarithms to base 1.2, and compares either
 * kind.
 */
#include "platform/blink/public/common/page/page_zoom.h"

#include <cmath>

namespace blink {
namespace {

constexpr double kTextSizeMultiplierRatio = 1.2;
constexpr double kZoomValueEpsilon = 0.001;

}  // namespace

double ZoomFactorToZoomLevel(double factor) {
  // Change of base: factor 1.44 gives level 2. The factor must be above 0.
  return std::log(factor) / std::log(kTextSizeMultiplierRatio);
}

double ZoomLevelToZoomFactor(double level) {
  return std::pow(kTextSizeMultiplierRatio, level);
}

bool ZoomValuesEqual(double value_a, double value_b) {
  return std::fabs(value_a - value_b) <= kZoomValueEpsilon;
}

}  // namespace blink
