#ifndef PLATFORM_BLINK_RENDERER_PAGE_BOX_FILTERS_H_
#define PLATFORM_BLINK_RENDERER_PAGE_BOX_FILTERS_H_

#include <cairo.h>
#include <litehtml.h>

#include <string>
#include <vector>

namespace blink {

// A box's `filter` list: pixel operations on what the box paints,
// applied in the order given.
class BoxFilter {
 public:
  // The box's filter; false when it sets none (or an invalid list).
  static bool Of(const litehtml::element& box, BoxFilter* out);

  // Filters the pixels of `image` (premultiplied ARGB), painted with the
  // matrix `device` (the paint's scale reaches blurs and offsets).
  void Apply(cairo_surface_t* image, const cairo_matrix_t& device) const;

  // How far past what the box paints the filter reaches (blurs, shadows).
  double Reach() const;

 private:
  struct Step {
    enum Kind { kColour, kOpacity, kBlur, kShadow } kind;
    // kColour: rows r, g, b of [r g b 1] in unpremultiplied colour.
    double matrix[3][4];
    double amount;  // kOpacity: alpha factor; kBlur, kShadow: the radius.
    double dx, dy;  // kShadow: the offset.
    litehtml::web_color color;
  };
  std::vector<Step> steps_;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_BOX_FILTERS_H_
