#include "platform/blink/renderer/page_gradients.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace blink {

namespace {

struct Stop {
  double at = -1;  // below 0: spread between its neighbours
  double rgba[4] = {0, 0, 0, 1};
};

std::vector<std::string> Split(std::string_view text, char by) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == by) {
      parts.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace

bool PaintGradient(cairo_t* cr,
                   std::string_view image,
                   double x,
                   double y,
                   double width,
                   double height) {
  if (image.substr(0, kGradientScheme.size()) != kGradientScheme ||
      width <= 0 || height <= 0) {
    return false;
  }
  const std::vector<std::string> fields =
      Split(image.substr(kGradientScheme.size()), ';');
  if (fields.size() != 3) {
    return false;
  }
  const std::string& kind = fields[0];
  const double angle = std::atof(fields[1].c_str()) * M_PI / 180;
  std::vector<Stop> stops;
  for (const std::string& text : Split(fields[2], '|')) {
    Stop stop;
    const size_t at = text.find('@');
    if (at == std::string::npos ||
        std::sscanf(text.c_str(), "%lf,%lf,%lf,%lf", &stop.rgba[0],
                    &stop.rgba[1], &stop.rgba[2], &stop.rgba[3]) != 4) {
      return false;
    }
    if (at + 1 < text.size()) {
      stop.at = std::atof(text.c_str() + at + 1);
    }
    stops.push_back(stop);
  }
  if (stops.empty()) {
    return false;
  }
  // Unplaced stops: the first at 0, the last at 1, the rest spread evenly
  // between placed ones; none before the one ahead of it.
  if (stops.front().at < 0) {
    stops.front().at = 0;
  }
  if (stops.back().at < 0) {
    stops.back().at = 1;
  }
  for (size_t i = 1; i < stops.size(); ++i) {
    if (stops[i].at >= 0) {
      stops[i].at = std::max(stops[i].at, stops[i - 1].at);
      continue;
    }
    size_t next = i;
    while (stops[next].at < 0) {
      ++next;
    }
    const double from = stops[i - 1].at;
    const double step = (stops[next].at - from) / (next - i + 1);
    for (size_t k = i; k < next; ++k) {
      stops[k].at = from + step * (k - i + 1);
    }
  }
  // A repeating gradient repeats its stops' span along the line.
  const bool repeating = kind.rfind("repeating-", 0) == 0;
  const double span = repeating && stops.back().at > 0 ? stops.back().at : 1;
  const double cx = x + width / 2;
  const double cy = y + height / 2;
  cairo_pattern_t* pattern = nullptr;
  if (kind.find("radial") != std::string::npos) {
    // A circle to the farthest corner.
    const double radius = std::hypot(width / 2, height / 2);
    pattern = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius * span);
  } else {
    // The gradient line runs through the centre at `angle` (0 points up),
    // as long as the box's corners need.
    const double dx = std::sin(angle);
    const double dy = -std::cos(angle);
    const double half = (std::abs(width * dx) + std::abs(height * dy)) / 2;
    const double x0 = cx - dx * half;
    const double y0 = cy - dy * half;
    pattern = cairo_pattern_create_linear(x0, y0, x0 + 2 * dx * half * span,
                                          y0 + 2 * dy * half * span);
  }
  if (repeating) {
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  }
  for (const Stop& stop : stops) {
    cairo_pattern_add_color_stop_rgba(pattern, stop.at / span,
                                      stop.rgba[0] / 255, stop.rgba[1] / 255,
                                      stop.rgba[2] / 255, stop.rgba[3]);
  }
  cairo_save(cr);
  cairo_rectangle(cr, x, y, width, height);
  cairo_clip(cr);
  cairo_set_source(cr, pattern);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_pattern_destroy(pattern);
  return true;
}

}  // namespace blink
