/*
 * Matches a text against a wildcard pattern in one loop, without recursion or allocation.
 */
#include "platform/base/strings/pattern.h"

namespace base {

bool MatchPattern(std::string_view text, std::string_view pattern) {
  // Greedy with one back-track point: the last '*' seen.
  size_t t = 0, p = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++t;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      // Lets the last '*' take one more character and retries: "aab" against "*ab" fails at index
      // 1, then resumes there and matches.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

}  // namespace base
