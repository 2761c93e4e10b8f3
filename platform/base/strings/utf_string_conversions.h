#ifndef PLATFORM_BASE_STRINGS_UTF_STRING_CONVERSIONS_H_
#define PLATFORM_BASE_STRINGS_UTF_STRING_CONVERSIONS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// Conversions between UTF-8 and UTF-16. Invalid input (stray continuation
// bytes, overlong forms, unpaired surrogates) becomes U+FFFD; the bool forms
// also report it by returning false, as they do (with an empty `output`) for
// input of 2 GiB or more. `output` must not be null.
bool UTF8ToUTF16(const char* src, size_t src_len, std::u16string* output);
std::u16string UTF8ToUTF16(std::string_view utf8);
bool UTF16ToUTF8(const char16_t* src, size_t src_len, std::string* output);
std::string UTF16ToUTF8(std::u16string_view utf16);

// For text known to be ASCII; the input is DCHECKed.
std::u16string ASCIIToUTF16(std::string_view ascii);
std::string UTF16ToASCII(std::u16string_view utf16);

}  // namespace base

#endif  // PLATFORM_BASE_STRINGS_UTF_STRING_CONVERSIONS_H_
