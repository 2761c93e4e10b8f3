/*
 * Reads one numeric member of an options object into an int32_t, writing the output only for
 * kNumber so that a caller's preset value survives a missing member.
 */
#include "src/types/image/image_size_options.h"

#include <cmath>
#include <limits>
#include <string>

#include "src/bridge/js_error_raiser.h"

namespace vireo {

SizeOption ReadSizeOption(v8::Isolate* isolate,
                          const ScriptDictionary& options,
                          std::string_view key,
                          int32_t* out) {
  v8::Local<v8::Value> value;
  if (!options.Has(key) || !options.GetValue(key, &value) ||
      value->IsUndefined()) {
    return SizeOption::kAbsent;
  }
  // Nothing is coerced: the string "12" raises the error.
  if (!value->IsNumber()) {
    JsErrorRaiser(isolate).RaiseTypeError(std::string(key) +
                                          " must be a number");
    return SizeOption::kNotANumber;
  }
  const double number = std::trunc(value.As<v8::Number>()->Value());
  // The range tests come before the cast because casting a NaN or out-of-range double to int32_t
  // is undefined. 12.9 gives 12, 3e9 gives 2147483647 and -Infinity gives -2147483648.
  if (std::isnan(number)) {
    *out = 0;
  } else if (number >= std::numeric_limits<int32_t>::max()) {
    *out = std::numeric_limits<int32_t>::max();
  } else if (number <= std::numeric_limits<int32_t>::min()) {
    *out = std::numeric_limits<int32_t>::min();
  } else {
    *out = static_cast<int32_t>(number);
  }
  return SizeOption::kNumber;
}

}  // namespace vireo
