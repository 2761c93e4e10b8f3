#include "platform/blink/renderer/page_gradients.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace blink {

namespace {

struct Stop {
  double at = NAN;  // not a number: spread between its neighbours
  double rgba[4] = {0, 0, 0, 1};
  // A colour hint: the place between its neighbours where their colours
  // are half mixed.
  bool hint = false;
};

// Stops a hint's curve is drawn with between its two colours.
constexpr int kHintSteps = 16;

// A place written as a sum of terms ("0.5-10px"): a bare number is a
// fraction of the line, pixels are measured along `line` (none on a
// turn). False when a term does not read.
bool ReadPlace(const char* text, double line, bool turn, double* at) {
  double sum = 0;
  while (*text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || !std::isfinite(value)) {
      return false;
    }
    if (std::strncmp(end, "px", 2) == 0) {
      sum += line > 0 && !turn ? value / line : 0;
      end += 2;
    } else if (*end && *end != '+' && *end != '-') {
      return false;
    } else {
      sum += value;
    }
    text = end;
  }
  *at = sum;
  return true;
}

// `stops` with each hint as the stops of its curve between its
// neighbours (placed, in order): at the hint their colours are half mixed.
std::vector<Stop> WithoutHints(const std::vector<Stop>& stops) {
  std::vector<Stop> out;
  for (size_t i = 0; i < stops.size(); ++i) {
    if (!stops[i].hint) {
      out.push_back(stops[i]);
      continue;
    }
    const Stop& from = stops[i - 1];
    const Stop& to = stops[i + 1];
    const double span = to.at - from.at;
    if (span <= 0) {
      continue;
    }
    const double h = std::clamp((stops[i].at - from.at) / span, 0.0, 1.0);
    for (int k = 1; k < kHintSteps; ++k) {
      const double p = static_cast<double>(k) / kHintSteps;
      // The blend's share of the next colour: a half at the hint.
      const double share = h <= 0   ? 1
                           : h >= 1 ? 0
                                    : std::pow(p, std::log(0.5) / std::log(h));
      Stop mid;
      mid.at = from.at + span * p;
      for (int c = 0; c < 4; ++c) {
        mid.rgba[c] = from.rgba[c] + (to.rgba[c] - from.rgba[c]) * share;
      }
      out.push_back(mid);
    }
  }
  return out;
}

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

// A centre coordinate ("50%", "12px") within a side of `size`.
double Coordinate(const std::string& text, double size) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || !std::isfinite(value)) {
    return size / 2;
  }
  return std::string_view(end) == "%" ? size * value / 100 : value;
}

// The colour at `t` of the stops (placed, in order), premultiplied.
void ColourAt(const std::vector<Stop>& stops, double t, double rgba[4]) {
  const Stop* from = &stops.front();
  const Stop* to = from;
  if (t >= stops.back().at) {
    from = to = &stops.back();
  } else if (t > stops.front().at) {
    for (size_t i = 1; i < stops.size(); ++i) {
      if (t < stops[i].at) {
        from = &stops[i - 1];
        to = &stops[i];
        break;
      }
    }
  }
  const double span = to->at - from->at;
  const double f = span > 0 ? (t - from->at) / span : 0;
  const double alpha = from->rgba[3] + (to->rgba[3] - from->rgba[3]) * f;
  // Blended premultiplied, as the line and circle gradients are.
  for (int c = 0; c < 3; ++c) {
    const double a = from->rgba[c] * from->rgba[3];
    const double b = to->rgba[c] * to->rgba[3];
    rgba[c] = (a + (b - a) * f) / 255;
  }
  rgba[3] = alpha;
}

// Paints a conic gradient about (cx, cy) from `angle` (radians, 0 up,
// clockwise) within the clip, pixel by pixel of the target, as cairo has
// no such pattern.
void PaintConic(cairo_t* cr,
                const std::vector<Stop>& stops,
                bool repeating,
                double angle,
                double cx,
                double cy) {
  // The clip (the box at most) on the target, in its pixels.
  double clip[4][2];
  cairo_clip_extents(cr, &clip[0][0], &clip[0][1], &clip[3][0], &clip[3][1]);
  clip[1][0] = clip[3][0];
  clip[1][1] = clip[0][1];
  clip[2][0] = clip[0][0];
  clip[2][1] = clip[3][1];
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (auto& corner : clip) {
    cairo_user_to_device(cr, &corner[0], &corner[1]);
    left = std::min(left, corner[0]);
    top = std::min(top, corner[1]);
    right = std::max(right, corner[0]);
    bottom = std::max(bottom, corner[1]);
  }
  const int px = static_cast<int>(std::floor(left));
  const int py = static_cast<int>(std::floor(top));
  const int pw = static_cast<int>(std::ceil(right)) - px;
  const int ph = static_cast<int>(std::ceil(bottom)) - py;
  // Kept to what a view may show.
  constexpr int kMostSide = 16384;
  if (pw <= 0 || ph <= 0 || pw > kMostSide || ph > kMostSide) {
    return;
  }
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return;
  }
  cairo_matrix_t to_user;
  cairo_get_matrix(cr, &to_user);
  if (cairo_matrix_invert(&to_user) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return;
  }
  const double first = stops.front().at;
  const double span = stops.back().at - first;
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int row = 0; row < ph; ++row) {
    auto* line = reinterpret_cast<uint32_t*>(data + row * stride);
    for (int column = 0; column < pw; ++column) {
      double ux = px + column + 0.5;
      double uy = py + row + 0.5;
      cairo_matrix_transform_point(&to_user, &ux, &uy);
      // The turn from straight up, clockwise, past the start angle.
      double turn = (std::atan2(ux - cx, cy - uy) - angle) / (2 * M_PI);
      turn -= std::floor(turn);
      if (repeating && span > 0) {
        turn = first + std::fmod(turn - first, span);
        if (turn < first) {
          turn += span;
        }
      }
      double rgba[4];
      ColourAt(stops, turn, rgba);
      const auto byte = [](double v) {
        return static_cast<uint32_t>(
            std::lround(std::clamp(v, 0.0, 1.0) * 255));
      };
      line[column] = byte(rgba[3]) << 24 | byte(rgba[0]) << 16 |
                     byte(rgba[1]) << 8 | byte(rgba[2]);
    }
  }
  cairo_surface_mark_dirty(surface);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, surface, px, py);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(surface);
}

// Clips to the rectangle's part within the current clip, so that a
// rectangle far larger than the view keeps to what the drawing's
// coordinates hold.
void ClipTo(cairo_t* cr, double x, double y, double width, double height) {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  cairo_clip_extents(cr, &left, &top, &right, &bottom);
  left = std::max(left, x);
  top = std::max(top, y);
  right = std::min(right, x + width);
  bottom = std::min(bottom, y + height);
  cairo_rectangle(cr, left, top, std::max(0.0, right - left),
                  std::max(0.0, bottom - top));
  cairo_clip(cr);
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
  const bool conic =
      !fields.empty() && fields[0].find("conic") != std::string::npos;
  if (fields.size() != (conic ? 5u : 3u)) {
    return false;
  }
  const std::string& kind = fields[0];
  const double angle = std::atof(fields[1].c_str()) * M_PI / 180;
  const bool radial = kind.find("radial") != std::string::npos;
  // The gradient line's length, which stops in pixels are placed along.
  const double line = radial ? std::hypot(width / 2, height / 2)
                             : std::abs(width * std::sin(angle)) +
                                   std::abs(height * std::cos(angle));
  std::vector<Stop> all;
  bool hinted = false;
  for (const std::string& text : Split(fields[2], '|')) {
    Stop stop;
    const size_t at = text.find('@');
    stop.hint = at == 0;
    if (at == std::string::npos ||
        (!stop.hint &&
         std::sscanf(text.c_str(), "%lf,%lf,%lf,%lf", &stop.rgba[0],
                     &stop.rgba[1], &stop.rgba[2], &stop.rgba[3]) != 4)) {
      return false;
    }
    if (at + 1 < text.size() &&
        !ReadPlace(text.c_str() + at + 1, line, conic, &stop.at)) {
      return false;
    }
    // A hint has its place and colours on both sides.
    if (stop.hint && (std::isnan(stop.at) || all.empty() || all.back().hint)) {
      return false;
    }
    hinted = hinted || stop.hint;
    all.push_back(stop);
  }
  if (all.empty() || all.back().hint) {
    return false;
  }
  // Unplaced stops: the first at 0, the last at 1, the rest spread evenly
  // between placed ones; none before the one ahead of it. Hints take no
  // part, and keep between their neighbours.
  std::vector<Stop*> colours;
  for (Stop& stop : all) {
    if (!stop.hint) {
      colours.push_back(&stop);
    }
  }
  if (std::isnan(colours.front()->at)) {
    colours.front()->at = 0;
  }
  if (std::isnan(colours.back()->at)) {
    colours.back()->at = 1;
  }
  for (size_t i = 1; i < colours.size(); ++i) {
    if (!std::isnan(colours[i]->at)) {
      colours[i]->at = std::max(colours[i]->at, colours[i - 1]->at);
      continue;
    }
    size_t next = i;
    while (std::isnan(colours[next]->at)) {
      ++next;
    }
    const double from = colours[i - 1]->at;
    const double step =
        (std::max(colours[next]->at, from) - from) / (next - i + 1);
    for (size_t k = i; k < next; ++k) {
      colours[k]->at = from + step * (k - i + 1);
    }
  }
  const std::vector<Stop> stops = hinted ? WithoutHints(all) : all;
  // A repeating gradient repeats its stops' span along the line.
  const bool repeating = kind.rfind("repeating-", 0) == 0;
  if (conic) {
    cairo_save(cr);
    ClipTo(cr, x, y, width, height);
    PaintConic(cr, stops, repeating, angle, x + Coordinate(fields[3], width),
               y + Coordinate(fields[4], height));
    cairo_restore(cr);
    return true;
  }
  // The pattern runs over the stops' own span, which may reach past either
  // end of the line (the stops stay where they are placed): a repeating
  // one repeats that span, others keep their end colours beyond it.
  double low = stops.front().at;
  double high = stops.back().at;
  if (!repeating || high <= low) {
    low = std::min(low, 0.0);
    high = std::max(high, 1.0);
  }
  if (radial && low < 0) {
    // No circle has a radius below nothing: the colour there is kept.
    low = 0;
  }
  const double cx = x + width / 2;
  const double cy = y + height / 2;
  cairo_pattern_t* pattern = nullptr;
  if (radial) {
    // A circle to the farthest corner.
    const double radius = std::hypot(width / 2, height / 2);
    pattern = cairo_pattern_create_radial(cx, cy, radius * low, cx, cy,
                                          radius * high);
  } else {
    // The gradient line runs through the centre at `angle` (0 points up),
    // as long as the box's corners need.
    const double dx = std::sin(angle);
    const double dy = -std::cos(angle);
    const double half = (std::abs(width * dx) + std::abs(height * dy)) / 2;
    const double x0 = cx - dx * half;
    const double y0 = cy - dy * half;
    pattern = cairo_pattern_create_linear(
        x0 + 2 * dx * half * low, y0 + 2 * dy * half * low,
        x0 + 2 * dx * half * high, y0 + 2 * dy * half * high);
  }
  if (repeating) {
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  }
  const double span = high - low;
  for (size_t i = 0; i < stops.size(); ++i) {
    const Stop& stop = stops[i];
    const double offset = (stop.at - low) / span;
    if (offset < 0) {
      // Below the circle's centre: the colour the centre takes.
      const Stop& next = stops[std::min(i + 1, stops.size() - 1)];
      if (next.at <= low) {
        continue;
      }
      const double f = (low - stop.at) / (next.at - stop.at);
      cairo_pattern_add_color_stop_rgba(
          pattern, 0, (stop.rgba[0] + (next.rgba[0] - stop.rgba[0]) * f) / 255,
          (stop.rgba[1] + (next.rgba[1] - stop.rgba[1]) * f) / 255,
          (stop.rgba[2] + (next.rgba[2] - stop.rgba[2]) * f) / 255,
          stop.rgba[3] + (next.rgba[3] - stop.rgba[3]) * f);
      continue;
    }
    cairo_pattern_add_color_stop_rgba(pattern, offset, stop.rgba[0] / 255,
                                      stop.rgba[1] / 255, stop.rgba[2] / 255,
                                      stop.rgba[3]);
  }
  cairo_save(cr);
  ClipTo(cr, x, y, width, height);
  cairo_set_source(cr, pattern);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_pattern_destroy(pattern);
  return true;
}

}  // namespace blink
