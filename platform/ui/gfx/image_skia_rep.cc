/*
 * Converts pixel dimensions to DIP by truncation, so 25 pixels at scale 2 report 12; scale() maps
 * 0 to 1 before the division.
 */
#include "platform/ui/gfx/image_skia_rep.h"

namespace gfx {
namespace {

int ToDip(int pixels, float scale) {
  const double dip = pixels / static_cast<double>(scale);
  return dip > 0 ? static_cast<int>(dip) : 0;
}

}  // namespace

int ImageSkiaRep::GetWidth() const {
  return ToDip(pixel_width(), scale());
}

int ImageSkiaRep::GetHeight() const {
  return ToDip(pixel_height(), scale());
}

}  // namespace gfx
