/*
 * Scales sizes in double precision and rounds each dimension independently, with halves going up:
 * 5 scaled by 0.5 is 2.5 and becomes 3.
 */
#include "platform/ui/gfx/geometry/size.h"

#include <cmath>
#include <limits>

namespace gfx {
namespace {

int RoundSaturated(double value) {
  // Written as a negation so that NaN also yields 0.
  if (!(value > 0)) {
    return 0;
  }
  if (value >= std::numeric_limits<int>::max()) {
    return std::numeric_limits<int>::max();
  }
  return static_cast<int>(std::lround(value));
}

}  // namespace

Size ScaleToRoundedSize(const Size& size, float x_scale, float y_scale) {
  return Size(RoundSaturated(static_cast<double>(size.width()) * x_scale),
              RoundSaturated(static_cast<double>(size.height()) * y_scale));
}

}  // namespace gfx
