#ifndef SRC_TYPES_IMAGE_IMAGE_SIZE_OPTIONS_H_
#define SRC_TYPES_IMAGE_IMAGE_SIZE_OPTIONS_H_

#include <cstdint>
#include <string_view>

#include "src/bridge/script_dictionary.h"

namespace vireo {

// How a size member (width, height, x, y) of an options object reads.
enum class SizeOption {
  kAbsent,      // Missing or undefined.
  kNumber,      // Read: truncated toward zero, within 32 bits.
  kNotANumber,  // Any other value; a TypeError has been thrown.
};

// Reads the `key` member of `options` as a size. A number with a fraction
// is truncated toward zero, one beyond 32 bits saturates and NaN reads as
// 0. A value that is not a number throws a TypeError naming `key`.
SizeOption ReadSizeOption(v8::Isolate* isolate,
                          const ScriptDictionary& options,
                          std::string_view key,
                          int32_t* out);

}  // namespace vireo

#endif  // SRC_TYPES_IMAGE_IMAGE_SIZE_OPTIONS_H_
