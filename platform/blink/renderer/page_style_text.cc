/*
 * Reads a box's style property as lowercase text and cuts such text into parts at separators
 * outside parentheses.
 */
#include "platform/blink/renderer/page_style_text.h"

#include <cctype>

namespace blink {

std::string StyleTextOf(const litehtml::element& box, const char* name) {
  const char* value = box.get_style_property(name, false, "");
  // A null value becomes empty text, since a `std::string` can't be built from null.
  std::string text = value ? value : "";
  for (char& c : text) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

// With separators " /" and kept "/", "1px rgb(0, 0)/2" gives "1px", "rgb(0, 0)", "/", "2".
std::vector<std::string> SplitOutsideParentheses(std::string_view text,
                                                 std::string_view separators,
                                                 std::string_view kept) {
  const bool spaces = separators.find(' ') != std::string_view::npos;
  std::vector<std::string> parts;
  std::string part;
  int depth = 0;
  for (char c : text) {
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    }
    // A space among the separators stands for all whitespace, tabs and newlines included.
    const bool separates =
        depth == 0 &&
        ((spaces && std::isspace(static_cast<unsigned char>(c))) ||
         (c != ' ' && separators.find(c) != std::string_view::npos));
    if (!separates) {
      part += c;
      continue;
    }
    // Adjacent separators yield no empty part.
    if (!part.empty()) {
      parts.push_back(part);
    }
    part.clear();
    if (kept.find(c) != std::string_view::npos) {
      parts.emplace_back(1, c);
    }
  }
  // The last part has no separator after it to push it.
  if (!part.empty()) {
    parts.push_back(part);
  }
  return parts;
}

}  // namespace blink
