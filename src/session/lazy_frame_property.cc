/*
 * Keeps one process-wide function pointer with no lock; a later set replaces the earlier one.
 */
#include "src/session/lazy_frame_property.h"

namespace vireo {

namespace {
LazyFramePropertySetter g_setter = nullptr;
}  // namespace

void SetLazyFramePropertySetter(LazyFramePropertySetter setter) {
  g_setter = setter;
}

LazyFramePropertySetter GetLazyFramePropertySetter() {
  return g_setter;
}

}  // namespace vireo
