/*
 * Turns a colour text into one ARGB number. `ParseCssColorString` trims the text and chooses by
 * its first character: '#' leads to the hex digits, anything else must be a function with its
 * arguments in parentheses, so a colour name such as "red" is refused. Both parsers write `color`
 * as their last step, which leaves the caller's value untouched on failure.
 */
#include "platform/content/public/common/css_color.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "platform/base/strings/string_util.h"

namespace content {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

bool ParseHex(std::string_view digits, uint32_t* color) {
  const size_t n = digits.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) {
    return false;
  }
  int v[8];
  for (size_t i = 0; i < n; ++i) {
    if ((v[i] = HexValue(digits[i])) < 0) {
      return false;
    }
  }
  uint32_t r, g, b, a = 255;
  if (n <= 4) {
    // A short digit counts as itself doubled: "a" gives 10 * 17 = 170, the same as "aa".
    r = v[0] * 17;
    g = v[1] * 17;
    b = v[2] * 17;
    if (n == 4) {
      a = v[3] * 17;
    }
  } else {
    r = v[0] * 16 + v[1];
    g = v[2] * 16 + v[3];
    b = v[4] * 16 + v[5];
    if (n == 8) {
      a = v[6] * 16 + v[7];
    }
  }
  *color = (a << 24) | (r << 16) | (g << 8) | b;
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') {
    s.remove_prefix(1);
  }
  while (!s.empty() && s.back() == ' ') {
    s.remove_suffix(1);
  }
  return s;
}

// One component: a number, optionally a percentage.
bool ParseNumber(std::string_view s, double* value, bool* percent) {
  s = Trim(s);
  *percent = !s.empty() && s.back() == '%';
  if (*percent) {
    s.remove_suffix(1);
  }
  if (s.empty()) {
    return false;
  }
  // `from_chars` stops at the first character it can't use and also reads "inf" and "nan", so both
  // the end and the value are checked: "12px" and "50 %" fail.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *value);
  return ec == std::errc() && end == s.data() + s.size() &&
         std::isfinite(*value);
}

uint32_t ToByte(double v) {
  return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

// A bare number runs from 0 to 1, so 0.5 and 50% both give 127.5, rounded to 128.
bool ParseAlpha(std::string_view s, uint32_t* alpha) {
  double v;
  bool percent;
  if (!ParseNumber(s, &v, &percent)) {
    return false;
  }
  *alpha = ToByte((percent ? v / 100.0 : v) * 255.0);
  return true;
}

double HueToChannel(double m1, double m2, double h) {
  // Wraps the hue into one turn from 0 to 1, so -1/3 becomes 2/3.
  h = h - std::floor(h);
  if (h * 6 < 1) {
    return m1 + (m2 - m1) * h * 6;
  }
  if (h * 2 < 1) {
    return m2;
  }
  if (h * 3 < 2) {
    return m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
  }
  return m1;
}

bool ParseFunction(std::string_view text, uint32_t* color) {
  const size_t open = text.find('(');
  if (open == std::string_view::npos || text.back() != ')') {
    return false;
  }
  const std::string name = base::ToLowerASCII(Trim(text.substr(0, open)));
  std::vector<std::string_view> parts;
  // The text ends in ')', which lies after `open`, so this length can't drop below zero. Empty
  // arguments still make one empty part, which the count below refuses.
  std::string_view args = text.substr(open + 1, text.size() - open - 2);
  for (size_t start = 0;;) {
    const size_t comma = args.find(',', start);
    parts.push_back(args.substr(start, comma - start));
    if (comma == std::string_view::npos) {
      break;
    }
    start = comma + 1;
  }
  const bool with_alpha = name == "rgba" || name == "hsla";
  const bool rgb = name == "rgb" || name == "rgba";
  const bool hsl = name == "hsl" || name == "hsla";
  if ((!rgb && !hsl) || (parts.size() != 3 && parts.size() != 4) ||
      (parts.size() == 4) != with_alpha) {
    return false;
  }
  uint32_t alpha = 255;
  if (parts.size() == 4 && !ParseAlpha(parts[3], &alpha)) {
    return false;
  }
  double v[3];
  bool percent[3];
  for (int i = 0; i < 3; ++i) {
    if (!ParseNumber(parts[i], &v[i], &percent[i])) {
      return false;
    }
  }
  uint32_t r, g, b;
  if (rgb) {
    if (percent[0] != percent[1] || percent[1] != percent[2]) {
      return false;
    }
    // Percentages scale to bytes, so 20% gives 51.
    const double f = percent[0] ? 2.55 : 1.0;
    r = ToByte(v[0] * f);
    g = ToByte(v[1] * f);
    b = ToByte(v[2] * f);
  } else {
    if (percent[0] || !percent[1] || !percent[2]) {
      return false;
    }
    const double h = v[0] / 360.0;
    const double s = std::clamp(v[1] / 100.0, 0.0, 1.0);
    const double l = std::clamp(v[2] / 100.0, 0.0, 1.0);
    // For hsl(120, 100%, 50%) `m2` is 1 and `m1` is 0. Reading the channels a third of a turn
    // apart then gives 0, 255 and 0.
    const double m2 = l <= 0.5 ? l * (s + 1) : l + s - l * s;
    const double m1 = l * 2 - m2;
    r = ToByte(HueToChannel(m1, m2, h + 1.0 / 3) * 255);
    g = ToByte(HueToChannel(m1, m2, h) * 255);
    b = ToByte(HueToChannel(m1, m2, h - 1.0 / 3) * 255);
  }
  *color = (alpha << 24) | (r << 16) | (g << 8) | b;
  return true;
}

}  // namespace

bool ParseCssColorString(std::string_view text, uint32_t* color) {
  text = Trim(text);
  if (text.empty()) {
    return false;
  }
  if (text.front() == '#') {
    return ParseHex(text.substr(1), color);
  }
  return ParseFunction(text, color);
}

}  // namespace content
