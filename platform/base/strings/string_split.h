#ifndef PLATFORM_BASE_STRINGS_STRING_SPLIT_H_
#define PLATFORM_BASE_STRINGS_STRING_SPLIT_H_

#include <string>
#include <string_view>
#include <vector>

namespace base {

enum WhitespaceHandling {
  KEEP_WHITESPACE,
  TRIM_WHITESPACE,
};

enum SplitResult {
  // Empty pieces are returned too: "a,,b" gives "a", "", "b".
  SPLIT_WANT_ALL,
  // Empty pieces (after trimming, if asked) are dropped.
  SPLIT_WANT_NONEMPTY,
};

// Splits `input` at any one of the characters in `separators`. An empty
// input gives no pieces at all.
std::vector<std::string> SplitString(std::string_view input,
                                     std::string_view separators,
                                     WhitespaceHandling whitespace,
                                     SplitResult result_type);
std::vector<std::u16string> SplitString(std::u16string_view input,
                                        std::u16string_view separators,
                                        WhitespaceHandling whitespace,
                                        SplitResult result_type);

// As `SplitString`, with views into `input`.
std::vector<std::string_view> SplitStringPiece(std::string_view input,
                                               std::string_view separators,
                                               WhitespaceHandling whitespace,
                                               SplitResult result_type);

}  // namespace base

#endif  // PLATFORM_BASE_STRINGS_STRING_SPLIT_H_
