/*
 * Converts colours between script text and a packed ARGB number. Parsing first puts hexadecimal
 * alpha where CSS expects it and leaves all other judgement to the engine's CSS parser; formatting
 * is plain shifting and masking.
 */
#include "src/common/color_util.h"

#include <cstdio>

#include "platform/content/public/common/css_color.h"

namespace vireo {
namespace {

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
         (c >= 'A' && c <= 'F');
}

// #ARGB and #AARRGGBB, the alpha-first forms, as CSS's alpha-last ones.
std::string MoveAlphaLast(std::string_view text) {
  // The sizes count the '#'. Any other text passes unchanged, so rgb() forms and malformed text
  // are left to the CSS parser.
  if (text.empty() || text.front() != '#' ||
      (text.size() != 5 && text.size() != 9)) {
    return std::string(text);
  }
  for (char c : text.substr(1)) {
    if (!IsHexDigit(c)) {
      return std::string(text);
    }
  }
  // "#80FF0000" becomes "#FF000080", and "#8F00" becomes "#F008".
  const size_t alpha_digits = text.size() == 5 ? 1 : 2;
  std::string result = "#";
  result.append(text.substr(1 + alpha_digits));
  result.append(text.substr(1, alpha_digits));
  return result;
}

}  // namespace

std::optional<SkColor> ParseColorString(std::string_view text) {
  uint32_t color = 0;
  if (!content::ParseCssColorString(MoveAlphaLast(text), &color)) {
    return std::nullopt;
  }
  return color;
}

std::string FormatColorRgbHex(SkColor color) {
  // Seven characters and the terminating null.
  char text[8];
  snprintf(text, sizeof(text), "#%02x%02x%02x", (color >> 16) & 0xFF,
           (color >> 8) & 0xFF, color & 0xFF);
  return text;
}

std::string FormatColorRgbaHex(SkColor color, bool with_prefix) {
  char text[9];
  snprintf(text, sizeof(text), "%02x%02x%02x%02x", (color >> 16) & 0xFF,
           (color >> 8) & 0xFF, color & 0xFF, color >> 24);
  return with_prefix ? std::string("#") + text : std::string(text);
}

}  // namespace vireo
