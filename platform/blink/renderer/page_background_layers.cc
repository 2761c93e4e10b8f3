/*
 * Splits comma-separated background layer lists into items and prepares gradient layers for
 * painting. The functions keep no state. `LayeredBackgroundBox` calls `SplitLayerList` while
 * styles are parsed. When it builds each gradient layer's paint, it calls `PlaceGradientTile`,
 * then `GradientInPixels` if the image text contains "em".
 */
#include "platform/blink/renderer/page_background_layers.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace blink {

namespace {

std::string Trimmed(std::string_view text) {
  const size_t start = text.find_first_not_of(" \t\n\r\f");
  if (start == std::string_view::npos) {
    return std::string();
  }
  const size_t end = text.find_last_not_of(" \t\n\r\f");
  return std::string(text.substr(start, end - start + 1));
}

}  // namespace

// The result has at least one item, so callers may take `front()`: an empty list gives one empty
// string. "url(a,b), none" gives "url(a,b)" and "none", as the first comma is at depth 1.
std::vector<std::string> SplitLayerList(std::string_view list) {
  std::vector<std::string> items;
  int depth = 0;
  char quote = 0;
  size_t start = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const char c = list[i];
    if (quote) {
      // Skips the escaped character, so an escaped quote does not end the string.
      if (c == '\\') {
        ++i;
      } else if (c == quote) {
        quote = 0;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == ',' && depth == 0) {
      items.push_back(Trimmed(list.substr(start, i - start)));
      start = i + 1;
    }
  }
  items.push_back(Trimmed(list.substr(start)));
  return items;
}

std::string GradientInPixels(std::string_view image, double em, double rem) {
  std::string out;
  out.reserve(image.size());
  size_t i = 0;
  while (i < image.size()) {
    // A number, read whole, and what follows it.
    size_t end = i;
    // An `e` counts as an exponent only before a digit: "1e3" is read whole, while "2em" stops
    // after the 2. A sign is not part of the number but is copied ahead of it, so "-2em" at 16
    // pixels becomes "-32px".
    while (end < image.size() &&
           (std::isdigit(static_cast<unsigned char>(image[end])) ||
            image[end] == '.' ||
            (end > i && image[end] == 'e' && end + 1 < image.size() &&
             std::isdigit(static_cast<unsigned char>(image[end + 1]))))) {
      ++end;
    }
    if (end == i) {
      out += image[i++];
      continue;
    }
    const std::string number(image.substr(i, end - i));
    const std::string_view rest = image.substr(end);
    const double size = rest.starts_with("rem")  ? rem
                        : rest.starts_with("em") ? em
                                                 : 0;
    if (size > 0) {
      char written[32];
      std::snprintf(written, sizeof(written), "%gpx",
                    std::strtod(number.c_str(), nullptr) * size);
      out += written;
      end += rest.starts_with("rem") ? 3 : 2;
    } else {
      out += number;
    }
    i = end;
  }
  return out;
}

void PlaceGradientTile(const litehtml::css_position& position,
                       litehtml::background_paint* paint) {
  const litehtml::position& origin = paint->origin_box;
  // `cover`, `contain` and `auto` fill the box: a gradient has no ratio.
  const auto side = [](const litehtml::css_length& length, int room) {
    return length.is_predefined() ? room : length.calc_percent(room);
  };
  litehtml::size tile;
  tile.width = side(position.width, origin.width);
  tile.height = side(position.height, origin.height);
  if (tile.width <= 0 || tile.height <= 0) {
    tile = litehtml::size();
  }
  paint->image_size = tile;
  // A percentage applies to the room left beside the tile: a 50 wide tile in a 200 wide box at 50%
  // starts 75 in.
  paint->position_x =
      origin.x + position.x.calc_percent(origin.width - tile.width);
  paint->position_y =
      origin.y + position.y.calc_percent(origin.height - tile.height);
}

}  // namespace blink
