#ifndef PLATFORM_BASE_STRINGS_PATTERN_H_
#define PLATFORM_BASE_STRINGS_PATTERN_H_

#include <string_view>

namespace base {

// Whether `text` matches `pattern`, where '*' stands for any run of
// characters and '?' for one; everything else matches itself, byte by byte.
bool MatchPattern(std::string_view text, std::string_view pattern);

}  // namespace base

#endif  // PLATFORM_BASE_STRINGS_PATTERN_H_
