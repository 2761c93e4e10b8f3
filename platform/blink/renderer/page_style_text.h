#ifndef PLATFORM_BLINK_RENDERER_PAGE_STYLE_TEXT_H_
#define PLATFORM_BLINK_RENDERER_PAGE_STYLE_TEXT_H_

#include <litehtml.h>

#include <string>
#include <string_view>
#include <vector>

namespace blink {

// The style value `name` of `box` as the layout engine keeps it (as
// written), lower-cased; "" without one.
std::string StyleTextOf(const litehtml::element& box, const char* name);

// The parts of `text` between the characters of `separators` (a space
// there stands for any white space) outside parentheses; each separator
// also in `kept` is a part of its own.
std::vector<std::string> SplitOutsideParentheses(std::string_view text,
                                                 std::string_view separators,
                                                 std::string_view kept = "");

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_STYLE_TEXT_H_
