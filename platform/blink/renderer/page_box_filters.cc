/*
 * Parses a box's `filter` style into a list of steps and runs them over the pixels of a cairo
 * image, in place. `Of` resolves lengths and works out colour matrices once, so that `Apply` only
 * has to scale lengths to device pixels and walk the pixels. Steps run in the order written, each
 * on the result of the one before. `Reach` tells how far, in unscaled pixels, they may spread
 * beyond what was drawn.
 */
#include "platform/blink/renderer/page_box_filters.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/blink/renderer/page_style_text.h"

namespace blink {

namespace {

// An amount: a number or a percentage; `fallback` when empty.
bool Amount(const std::string& text, double fallback, double* amount) {
  if (text.empty()) {
    *amount = fallback;
    return true;
  }
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || number < 0) {
    return false;
  }
  // The percent sign has to end the text: "150%" is 1.5, while "50%x" is refused.
  if (*end == '%') {
    *amount = number / 100;
    return end[1] == '\0';
  }
  *amount = number;
  return *end == '\0';
}

// On false `*px` is untouched, and the `drop-shadow` parsing then tries the same text as a colour.
bool Length(const litehtml::element& box, const std::string& text, double* px) {
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  if (text.empty() || end == text.c_str()) {
    return false;
  }
  litehtml::css_length length;
  length.fromString(text, "");
  *px = box.get_document()->cvt_units(length, box.get_font_size(), 0);
  return true;
}

// Leaves the fourth column, the constant added to each channel, at 0; `invert` and `contrast` set
// it afterwards.
void Rows(double out[3][4], const double rows[3][3]) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      out[r][c] = rows[r][c];
    }
    out[r][3] = 0;
  }
}

// One box blur pass of width 2 * radius + 1 along rows (`step` 4) or
// columns (`step` the stride) of premultiplied pixels.
void BoxBlur(uint8_t* data,
             int count,
             int length,
             int step,
             int line_step,
             int radius) {
  // The line is copied first, because the window still needs source values that the results
  // overwrite.
  std::vector<int> line(length * 4);
  const int size = 2 * radius + 1;
  for (int l = 0; l < count; ++l) {
    uint8_t* start = data + l * line_step;
    for (int i = 0; i < length; ++i) {
      for (int c = 0; c < 4; ++c) {
        line[i * 4 + c] = start[i * step + c];
      }
    }
    int sum[4] = {0, 0, 0, 0};
    // Starts the sum with the window of the position before the first pixel, so that each step of
    // the loop below adds one pixel and drops one. With a radius of 1 it starts as pixel 0 alone,
    // and pixel 1 joins at position 0.
    for (int i = -radius - 1; i < radius; ++i) {
      if (i >= 0 && i < length) {
        for (int c = 0; c < 4; ++c) {
          sum[c] += line[i * 4 + c];
        }
      }
    }
    for (int i = 0; i < length; ++i) {
      const int in = i + radius;
      const int out = i - radius - 1;
      for (int c = 0; c < 4; ++c) {
        if (in < length) {
          sum[c] += line[in * 4 + c];
        }
        if (out >= 0) {
          sum[c] -= line[out * 4 + c];
        }
        // Pixels past either end count as transparent, as the divisor stays the full window.
        // Colour and alpha are summed and rounded down alike, so no colour channel can exceed its
        // alpha.
        start[i * step + c] = static_cast<uint8_t>(sum[c] / size);
      }
    }
  }
}

// A gaussian blur of standard deviation `sigma` (device pixels), as three
// box blurs each way.
void Blur(cairo_surface_t* image, double sigma) {
  if (sigma < 0.5) {
    return;
  }
  // Half the box width that lets three passes come close to a gaussian: a `sigma` of 4 gives 3.76,
  // rounded to a radius of 4, so boxes 9 wide.
  const int radius =
      std::max(1, static_cast<int>(sigma * 3 * std::sqrt(2 * M_PI) / 8 + 0.5));
  uint8_t* data = cairo_image_surface_get_data(image);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int pass = 0; pass < 3; ++pass) {
    // Rows first: `height` lines of pixels 4 bytes apart. The second call swaps the roles and
    // steps by `stride` down each column.
    BoxBlur(data, height, width, 4, stride, radius);
    BoxBlur(data, width, height, stride, 4, radius);
  }
}

}  // namespace

// Accepts the whole list or none of it: one unknown function or bad argument returns false and
// leaves `*out` untouched.
bool BoxFilter::Of(const litehtml::element& box, BoxFilter* out) {
  const std::string text = StyleTextOf(box, "filter");
  if (text.empty() || text == "none") {
    return false;
  }
  BoxFilter filter;
  for (const std::string& word : SplitOutsideParentheses(text, " ")) {
    const size_t open = word.find('(');
    if (open == std::string::npos || word.back() != ')') {
      return false;
    }
    const std::string name = word.substr(0, open);
    std::string arg = word.substr(open + 1, word.size() - open - 2);
    while (!arg.empty() && std::isspace(static_cast<unsigned char>(arg[0]))) {
      arg.erase(0, 1);
    }
    while (!arg.empty() &&
           std::isspace(static_cast<unsigned char>(arg.back()))) {
      arg.pop_back();
    }
    Step step{};
    double a = 0;
    if (name == "grayscale" || name == "sepia" || name == "invert" ||
        name == "opacity") {
      if (!Amount(arg, 1, &a)) {
        return false;
      }
      // Past 100% these four have no more effect, so "150%" acts as "100%". `saturate`,
      // `brightness` and `contrast` may go beyond 1.
      a = std::min(a, 1.0);
    } else if (name == "saturate" || name == "brightness" ||
               name == "contrast") {
      if (!Amount(arg, 1, &a)) {
        return false;
      }
    }
    // The share of the original colour that stays. For a full `grayscale` it is 0, so the three
    // rows hold the same weights and the channels come out equal; at 1 the matrix changes nothing.
    const double s = 1 - a;
    if (name == "grayscale") {
      const double m[3][3] = {
          {0.2126 + 0.7874 * s, 0.7152 - 0.7152 * s, 0.0722 - 0.0722 * s},
          {0.2126 - 0.2126 * s, 0.7152 + 0.2848 * s, 0.0722 - 0.0722 * s},
          {0.2126 - 0.2126 * s, 0.7152 - 0.7152 * s, 0.0722 + 0.9278 * s}};
      step.kind = Step::kColour;
      Rows(step.matrix, m);
    } else if (name == "sepia") {
      const double m[3][3] = {
          {0.393 + 0.607 * s, 0.769 - 0.769 * s, 0.189 - 0.189 * s},
          {0.349 - 0.349 * s, 0.686 + 0.314 * s, 0.168 - 0.168 * s},
          {0.272 - 0.272 * s, 0.534 - 0.534 * s, 0.131 + 0.869 * s}};
      step.kind = Step::kColour;
      Rows(step.matrix, m);
    } else if (name == "saturate") {
      // Here the amount itself is the share of colour kept: 0 gives grey, 1 changes nothing and 2
      // strengthens the colours.
      const double m[3][3] = {
          {0.213 + 0.787 * a, 0.715 - 0.715 * a, 0.072 - 0.072 * a},
          {0.213 - 0.213 * a, 0.715 + 0.285 * a, 0.072 - 0.072 * a},
          {0.213 - 0.213 * a, 0.715 - 0.715 * a, 0.072 + 0.928 * a}};
      step.kind = Step::kColour;
      Rows(step.matrix, m);
    } else if (name == "hue-rotate") {
      double angle = 0;
      char* end = nullptr;
      const double number = std::strtod(arg.c_str(), &end);
      const std::string unit(end ? end : "");
      if (arg.empty()) {
        // A bare number is taken only when it is 0. "0.25turn" and "90deg" both give a quarter
        // circle, and an angle of 0 gives the identity matrix.
        angle = 0;
      } else if (unit == "deg" || (unit.empty() && number == 0)) {
        angle = number * M_PI / 180;
      } else if (unit == "rad") {
        angle = number;
      } else if (unit == "turn") {
        angle = number * 2 * M_PI;
      } else {
        return false;
      }
      const double c = std::cos(angle);
      const double n = std::sin(angle);
      const double m[3][3] = {
          {0.213 + c * 0.787 - n * 0.213, 0.715 - c * 0.715 - n * 0.715,
           0.072 - c * 0.072 + n * 0.928},
          {0.213 - c * 0.213 + n * 0.143, 0.715 + c * 0.285 + n * 0.140,
           0.072 - c * 0.072 - n * 0.283},
          {0.213 - c * 0.213 - n * 0.787, 0.715 - c * 0.715 + n * 0.715,
           0.072 + c * 0.928 + n * 0.072}};
      step.kind = Step::kColour;
      Rows(step.matrix, m);
    } else if (name == "invert" || name == "brightness" || name == "contrast") {
      // Each channel alone: x * scale + offset.
      const double scale = name == "invert" ? 1 - 2 * a : a;
      // A full `invert` is 1 - x. `contrast` turns about the middle: at 2 it is 2x - 0.5, which
      // keeps 0.5 where it is.
      const double offset =
          name == "invert" ? a : (name == "contrast" ? 0.5 - 0.5 * a : 0);
      const double m[3][3] = {{scale, 0, 0}, {0, scale, 0}, {0, 0, scale}};
      step.kind = Step::kColour;
      Rows(step.matrix, m);
      for (int r = 0; r < 3; ++r) {
        step.matrix[r][3] = offset;
      }
    } else if (name == "opacity") {
      step.kind = Step::kOpacity;
      step.amount = a;
    } else if (name == "blur") {
      step.kind = Step::kBlur;
      if (!arg.empty() && !Length(box, arg, &step.amount)) {
        return false;
      }
    } else if (name == "drop-shadow") {
      step.kind = Step::kShadow;
      step.color = litehtml::web_color(0, 0, 0, 255);
      std::vector<double> lengths;
      // Colour and lengths may be mixed, but the lengths keep their order: "red 2px 4px 6px" moves
      // by 2 and 4 with a blur of 6.
      for (const std::string& part : SplitOutsideParentheses(arg, " ")) {
        double px = 0;
        if (Length(box, part, &px)) {
          lengths.push_back(px);
        } else if (litehtml::web_color::is_color(part.c_str())) {
          step.color = litehtml::web_color::from_string(
              part.c_str(), box.get_document()->container());
        } else {
          return false;
        }
      }
      if (lengths.size() < 2 || lengths.size() > 3) {
        return false;
      }
      step.dx = lengths[0];
      step.dy = lengths[1];
      step.amount = lengths.size() > 2 ? lengths[2] : 0;
    } else {
      return false;
    }
    filter.steps_.push_back(step);
  }
  if (filter.steps_.empty()) {
    return false;
  }
  *out = std::move(filter);
  return true;
}

// Reaches add up, as each step spreads what the last one left. A blur counts three standard
// deviations; a shadow's amount is twice its deviation, hence 1.5. "blur(4px) drop-shadow(2px 6px
// 4px)" gives 12 + 6 + 6 = 24.
double BoxFilter::Reach() const {
  double reach = 0;
  for (const Step& step : steps_) {
    if (step.kind == Step::kBlur) {
      reach += 3 * step.amount;
    } else if (step.kind == Step::kShadow) {
      reach +=
          1.5 * step.amount + std::max(std::abs(step.dx), std::abs(step.dy));
    }
  }
  return reach;
}

void BoxFilter::Apply(cairo_surface_t* image,
                      const cairo_matrix_t& device) const {
  // Pending drawing must reach the pixels before they are read directly, and
  // `cairo_surface_mark_dirty` at the end tells cairo they changed. The code takes `image` to hold
  // premultiplied 32-bit ARGB.
  cairo_surface_flush(image);
  uint8_t* data = cairo_image_surface_get_data(image);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  if (!data || width <= 0 || height <= 0) {
    return;
  }
  // The length of the matrix's x axis, so a scale of 2 doubles blurs while a rotation leaves them
  // alone.
  const double unit = std::hypot(device.xx, device.yx);
  for (const Step& step : steps_) {
    if (step.kind == Step::kBlur) {
      Blur(image, step.amount * unit);
      continue;
    }
    if (step.kind == Step::kShadow) {
      // The shadow: the pixels' alpha in the colour, blurred, moved, and
      // under them.
      cairo_surface_t* shadow =
          cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
      uint8_t* shade = cairo_image_surface_get_data(shadow);
      const int shade_stride = cairo_image_surface_get_stride(shadow);
      const double alpha = step.color.alpha / 255.0;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const uint32_t pixel =
              *reinterpret_cast<uint32_t*>(data + y * stride + x * 4);
          // The pixel's alpha times the shadow colour's. The colour channels are multiplied by it
          // too, since the surface holds premultiplied values.
          const double a = (pixel >> 24) / 255.0 * alpha;
          const uint32_t out =
              (static_cast<uint32_t>(a * 255 + 0.5) << 24) |
              (static_cast<uint32_t>(step.color.red * a + 0.5) << 16) |
              (static_cast<uint32_t>(step.color.green * a + 0.5) << 8) |
              static_cast<uint32_t>(step.color.blue * a + 0.5);
          *reinterpret_cast<uint32_t*>(shade + y * shade_stride + x * 4) = out;
        }
      }
      cairo_surface_mark_dirty(shadow);
      // A shadow's blur is twice the standard deviation: 6 blurs with 3, times the device scale.
      Blur(shadow, step.amount / 2 * unit);
      cairo_surface_t* copy =
          cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
      cairo_t* cr = cairo_create(copy);
      // The offset goes through the matrix without its translation, so it turns and scales with
      // the box: 3 and 4 at a scale of 2 become 6 and 8.
      cairo_set_source_surface(cr, shadow,
                               device.xx * step.dx + device.xy * step.dy,
                               device.yx * step.dx + device.yy * step.dy);
      cairo_paint(cr);
      // Painted second, to lie over its shadow. A separate copy is needed because `image` is still
      // being read here.
      cairo_set_source_surface(cr, image, 0, 0);
      cairo_paint(cr);
      cairo_destroy(cr);
      cairo_surface_flush(copy);
      const uint8_t* from = cairo_image_surface_get_data(copy);
      const int from_stride = cairo_image_surface_get_stride(copy);
      for (int y = 0; y < height; ++y) {
        // Goes back into `image`, as later steps read the same `data`. It is copied by rows
        // because each surface has its own stride.
        std::memcpy(data + y * stride, from + y * from_stride, width * 4);
      }
      cairo_surface_destroy(copy);
      cairo_surface_destroy(shadow);
      continue;
    }
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
      for (int x = 0; x < width; ++x) {
        const uint32_t pixel = row[x];
        const uint32_t a = pixel >> 24;
        // A transparent pixel has no colour to change, and the division by alpha below would be by
        // zero.
        if (a == 0) {
          continue;
        }
        if (step.kind == Step::kOpacity) {
          const double f = step.amount;
          // All four channels are scaled, which keeps the pixel premultiplied: at 0.5 an alpha of
          // 200 and a red of 100 become 100 and 50.
          auto scaled = [f](uint32_t v) {
            return static_cast<uint32_t>(v * f + 0.5);
          };
          row[x] = (scaled(a) << 24) | (scaled((pixel >> 16) & 255) << 16) |
                   (scaled((pixel >> 8) & 255) << 8) | scaled(pixel & 255);
          continue;
        }
        const double alpha = a / 255.0;
        // The matrices are meant for plain colour, so the alpha is divided out first: a red of 64
        // under an alpha of 128 counts as 0.5.
        const double in[3] = {((pixel >> 16) & 255) / 255.0 / alpha,
                              ((pixel >> 8) & 255) / 255.0 / alpha,
                              (pixel & 255) / 255.0 / alpha};
        uint32_t out = a << 24;
        for (int r = 0; r < 3; ++r) {
          double v = step.matrix[r][0] * in[0] + step.matrix[r][1] * in[1] +
                     step.matrix[r][2] * in[2] + step.matrix[r][3];
          // Offsets and large amounts can leave the range; clamping keeps each channel within its
          // alpha once multiplied again, and stops it from spilling into its neighbour's bits.
          v = std::clamp(v, 0.0, 1.0);
          out |= static_cast<uint32_t>(v * alpha * 255 + 0.5) << (16 - 8 * r);
        }
        row[x] = out;
      }
    }
  }
  cairo_surface_mark_dirty(image);
}

}  // namespace blink
