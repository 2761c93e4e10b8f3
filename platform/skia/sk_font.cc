/*
 * Measures a run of text with cairo on a throwaway surface, giving the advance and, on request,
 * the ink rectangle.
 */
#include "platform/skia/sk_font.h"

#include <cairo.h>

#include <memory>
#include <string>

float SkFont::measureText(const void* text,
                          size_t byte_length,
                          SkTextEncoding /*encoding*/,
                          SkRect* bounds) const {
  // Cleared before the early return, so the caller does not read stale bounds for empty text or
  // text without ink.
  if (bounds) {
    *bounds = SkRect();
  }
  if (!text || byte_length == 0) {
    return 0;
  }
  // A one-pixel surface: cairo measures with the face and size alone.
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1),
      &cairo_surface_destroy);
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(
      cairo_create(surface.get()), &cairo_destroy);
  cairo_select_font_face(cr.get(), "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                         CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr.get(), size_);
  // cairo wants a terminated string, which a pointer and a length do not promise; a NUL inside the
  // text ends the measuring there.
  const std::string utf8(static_cast<const char*>(text), byte_length);
  cairo_text_extents_t extents{};
  cairo_text_extents(cr.get(), utf8.c_str(), &extents);
  if (bounds && extents.width > 0 && extents.height > 0) {
    *bounds = SkRect::MakeXYWH(static_cast<float>(extents.x_bearing),
                               static_cast<float>(extents.y_bearing),
                               static_cast<float>(extents.width),
                               static_cast<float>(extents.height));
  }
  return static_cast<float>(extents.x_advance);
}
