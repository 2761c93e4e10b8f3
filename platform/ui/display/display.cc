/*
 * Derives a display's rotation in degrees, built-in status and colour space text from its stored
 * fields.
 */
#include "platform/ui/display/display.h"

#include <atomic>

namespace display {
namespace {

std::atomic<int64_t> g_internal_display_id{-1};

}  // namespace

int Display::RotationAsDegree() const {
  return static_cast<int>(rotation_) * 90;
}

bool Display::IsInternal() const {
  // An id of -1 means none on both sides, so a default display must not match the unset built-in
  // id.
  return id_ != -1 && id_ == g_internal_display_id.load();
}

std::string Display::ColorSpaceText() const {
  if (wide_color_gamut_) {
    return "{primaries:P3, transfer:SRGB, matrix:RGB, range:FULL}";
  }
  return "{primaries:BT709, transfer:SRGB, matrix:RGB, range:FULL}";
}

void Display::SetInternalDisplayId(int64_t id) {
  g_internal_display_id.store(id);
}

}  // namespace display
