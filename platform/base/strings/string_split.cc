/*
 * Cuts text into pieces at separator characters. One template does the scan for both character
 * types, and its `Out` parameter decides whether the pieces own their characters or are views.
 * Trimming comes before the test for emptiness, so a piece of white space alone can be dropped as
 * empty.
 */
#include "platform/base/strings/string_split.h"

#include "platform/base/strings/string_util.h"

namespace base {

namespace {

template <typename Char, typename Out>
std::vector<Out> SplitT(std::basic_string_view<Char> input,
                        std::basic_string_view<Char> separators,
                        WhitespaceHandling whitespace,
                        SplitResult result_type) {
  std::vector<Out> result;
  if (input.empty()) {
    return result;
  }
  size_t start = 0;
  while (true) {
    // The separators act as a set, not a sequence. An empty set finds nothing, so the whole input
    // becomes a single piece.
    size_t end = input.find_first_of(separators, start);
    bool last = end == std::basic_string_view<Char>::npos;
    std::basic_string_view<Char> piece = input.substr(
        start, last ? std::basic_string_view<Char>::npos : end - start);
    if (whitespace == TRIM_WHITESPACE) {
      piece = TrimWhitespaceASCII(piece, TRIM_ALL);
    }
    if (result_type == SPLIT_WANT_ALL || !piece.empty()) {
      result.emplace_back(piece);
    }
    if (last) {
      break;
    }
    // After a separator at the very end, `start` equals the size, which `substr` still permits:
    // "a," gives "a" and "" under `SPLIT_WANT_ALL`.
    start = end + 1;
  }
  return result;
}

}  // namespace

std::vector<std::string> SplitString(std::string_view input,
                                     std::string_view separators,
                                     WhitespaceHandling whitespace,
                                     SplitResult result_type) {
  return SplitT<char, std::string>(input, separators, whitespace, result_type);
}

std::vector<std::u16string> SplitString(std::u16string_view input,
                                        std::u16string_view separators,
                                        WhitespaceHandling whitespace,
                                        SplitResult result_type) {
  return SplitT<char16_t, std::u16string>(input, separators, whitespace,
                                          result_type);
}

std::vector<std::string_view> SplitStringPiece(std::string_view input,
                                               std::string_view separators,
                                               WhitespaceHandling whitespace,
                                               SplitResult result_type) {
  // These pieces own nothing, so the storage behind `input` must outlive them.
  return SplitT<char, std::string_view>(input, separators, whitespace,
                                        result_type);
}

}  // namespace base
