/*
 * Strips mnemonic markers in one left-to-right pass, noting where the first marked character lands
 * in the output.
 */
#include "platform/ui/gfx/text_utils.h"

namespace gfx {
namespace {

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::u16string LocateAndRemoveAcceleratorChar(std::u16string_view text,
                                              int* accelerated_char_pos,
                                              int* accelerated_char_span) {
  int pos = -1;
  int span = 0;
  std::u16string result;
  result.reserve(text.size());
  size_t index = 0;
  while (index < text.size()) {
    if (text[index] != u'&') {
      result.push_back(text[index++]);
      continue;
    }
    ++index;
    if (index == text.size()) {
      break;
    }
    if (text[index] == u'&') {
      result.push_back(u'&');
      ++index;
      continue;
    }
    size_t length = 1;
    // A marked surrogate pair is copied whole and gives a span of 2. The bounds test leaves a high
    // surrogate at the end of the text with length 1.
    if (IsHighSurrogate(text[index]) && index + 1 < text.size() &&
        IsLowSurrogate(text[index + 1])) {
      length = 2;
    }
    if (pos < 0) {
      // Measured in the result, not in `text`: "A&&B&C" becomes "A&BC" with position 3. Later
      // markers are stripped but do not move it.
      pos = static_cast<int>(result.size());
      span = static_cast<int>(length);
    }
    result.append(text.substr(index, length));
    index += length;
  }
  if (accelerated_char_pos) {
    *accelerated_char_pos = pos;
  }
  if (accelerated_char_span) {
    *accelerated_char_span = span;
  }
  return result;
}

std::u16string RemoveAccelerator(std::u16string_view text) {
  return LocateAndRemoveAcceleratorChar(text, nullptr, nullptr);
}

}  // namespace gfx
