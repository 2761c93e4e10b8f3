#include "platform/base/strings/utf_string_conversions.h"

#include <unicode/ustring.h>

#include <climits>

#include "platform/base/check.h"

namespace base {

namespace {

constexpr UChar32 kReplacementCharacter = 0xFFFD;

bool IsASCII(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) > 0x7F) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool UTF8ToUTF16(const char* src, size_t src_len, std::u16string* output) {
  output->clear();
  if (src_len == 0) {
    return true;
  }
  // ICU takes int32_t lengths; text this large is refused, not cut short.
  if (src_len > static_cast<size_t>(INT_MAX)) {
    return false;
  }
  // Each input byte yields at most one UTF-16 unit: a four-byte sequence
  // yields two, a rejected byte one replacement.
  output->resize(src_len);
  int32_t length = 0;
  int32_t substitutions = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(output->data(), static_cast<int32_t>(output->size()),
                       &length, src, static_cast<int32_t>(src_len),
                       kReplacementCharacter, &substitutions, &status);
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) {
    output->clear();
    return false;
  }
  output->resize(static_cast<size_t>(length));
  return substitutions == 0;
}

std::u16string UTF8ToUTF16(std::string_view utf8) {
  std::u16string result;
  UTF8ToUTF16(utf8.data(), utf8.size(), &result);
  return result;
}

bool UTF16ToUTF8(const char16_t* src, size_t src_len, std::string* output) {
  output->clear();
  if (src_len == 0) {
    return true;
  }
  if (src_len > static_cast<size_t>(INT_MAX / 3)) {
    return false;
  }
  // First as if every unit were ASCII, which most text is; a longer text
  // is converted again into the size the first pass measured (at most
  // three bytes a unit), so large texts are never laid out three times over.
  output->resize(src_len);
  int32_t length = 0;
  int32_t substitutions = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(output->data(), static_cast<int32_t>(output->size()),
                     &length, src, static_cast<int32_t>(src_len),
                     kReplacementCharacter, &substitutions, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    output->resize(static_cast<size_t>(length));
    length = 0;
    substitutions = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8WithSub(output->data(), static_cast<int32_t>(output->size()),
                       &length, src, static_cast<int32_t>(src_len),
                       kReplacementCharacter, &substitutions, &status);
  }
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) {
    output->clear();
    return false;
  }
  output->resize(static_cast<size_t>(length));
  return substitutions == 0;
}

std::string UTF16ToUTF8(std::u16string_view utf16) {
  std::string result;
  UTF16ToUTF8(utf16.data(), utf16.size(), &result);
  return result;
}

std::u16string ASCIIToUTF16(std::string_view ascii) {
  DCHECK(IsASCII(ascii)) << ascii;
  return std::u16string(ascii.begin(), ascii.end());
}

std::string UTF16ToASCII(std::u16string_view utf16) {
  std::string result;
  result.reserve(utf16.size());
  for (char16_t c : utf16) {
    DCHECK_LT(c, 0x80);
    result.push_back(static_cast<char>(c));
  }
  return result;
}

}  // namespace base
