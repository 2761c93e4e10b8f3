#ifndef PLATFORM_BASE_STRINGS_STRING_NUMBER_CONVERSIONS_H_
#define PLATFORM_BASE_STRINGS_STRING_NUMBER_CONVERSIONS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace base {

std::string NumberToString(int value);
std::string NumberToString(unsigned value);
std::string NumberToString(long value);
std::string NumberToString(unsigned long value);
std::string NumberToString(long long value);
std::string NumberToString(unsigned long long value);
// The shortest text that reads back as the same double.
std::string NumberToString(double value);

std::u16string NumberToString16(int value);
std::u16string NumberToString16(unsigned value);
std::u16string NumberToString16(long value);
std::u16string NumberToString16(unsigned long value);
std::u16string NumberToString16(long long value);
std::u16string NumberToString16(unsigned long long value);
std::u16string NumberToString16(double value);

// Decimal text to number: an optional sign, then digits. False for anything
// else: empty input, leading or trailing characters, overflow. `output` is
// still set as far as sensible: to the value of the leading digits, to the
// nearest limit on overflow, to 0 when no digit was read. Unsigned forms
// reject a minus sign.
bool StringToInt(std::string_view input, int* output);
bool StringToInt(std::u16string_view input, int* output);
bool StringToUint(std::string_view input, unsigned* output);
bool StringToUint(std::u16string_view input, unsigned* output);
bool StringToInt64(std::string_view input, int64_t* output);
bool StringToInt64(std::u16string_view input, int64_t* output);
bool StringToUint64(std::string_view input, uint64_t* output);
bool StringToSizeT(std::string_view input, size_t* output);

// Whole-string decimal or exponent form, finite. False, with `output` 0, for
// anything else, white space included.
bool StringToDouble(std::string_view input, double* output);

// Upper-case hexadecimal, two digits per byte.
std::string HexEncode(const void* bytes, size_t size);
std::string HexEncode(std::string_view bytes);

// Even-length hexadecimal (either case) to bytes; false on any other text.
bool HexStringToBytes(std::string_view input, std::vector<uint8_t>* output);

}  // namespace base

#endif  // PLATFORM_BASE_STRINGS_STRING_NUMBER_CONVERSIONS_H_
