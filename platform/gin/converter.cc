/*
 * Implements the scalar and string conversions between native and script values. Each `FromV8`
 * that can refuse a value tests it before writing `out`, so a caller's default survives a failure.
 * Apart from `bool`, nothing is coerced: the string "5" does not become a number. In the other
 * direction, the string conversions hand back an empty string when V8 cannot create the wanted
 * one.
 */
#include "platform/gin/converter.h"

#include <cmath>
#include <limits>

namespace gin {

v8::Local<v8::Value> Converter<bool>::ToV8(v8::Isolate* isolate, bool val) {
  return v8::Boolean::New(isolate, val);
}

bool Converter<bool>::FromV8(v8::Isolate* isolate,
                             v8::Local<v8::Value> val,
                             bool* out) {
  *out = val->BooleanValue(isolate);
  return true;
}

v8::Local<v8::Value> Converter<int32_t>::ToV8(v8::Isolate* isolate,
                                              int32_t val) {
  return v8::Integer::New(isolate, val);
}

bool Converter<int32_t>::FromV8(v8::Isolate*,
                                v8::Local<v8::Value> val,
                                int32_t* out) {
  // Tests the value, not just the type: 3.0 passes, while 3.5 and 2147483648 are refused instead
  // of being rounded or wrapped.
  if (!val->IsInt32()) {
    return false;
  }
  *out = val.As<v8::Int32>()->Value();
  return true;
}

v8::Local<v8::Value> Converter<uint32_t>::ToV8(v8::Isolate* isolate,
                                               uint32_t val) {
  return v8::Integer::NewFromUnsigned(isolate, val);
}

bool Converter<uint32_t>::FromV8(v8::Isolate*,
                                 v8::Local<v8::Value> val,
                                 uint32_t* out) {
  // Accepts 3000000000, which the signed converter refuses, and refuses -1 instead of wrapping it
  // to 4294967295.
  if (!val->IsUint32()) {
    return false;
  }
  *out = val.As<v8::Uint32>()->Value();
  return true;
}

v8::Local<v8::Value> Converter<int64_t>::ToV8(v8::Isolate* isolate,
                                              int64_t val) {
  // Rounds to the nearest double above 2^53: 9007199254740993 reaches script as 9007199254740992.
  return v8::Number::New(isolate, static_cast<double>(val));
}

bool Converter<int64_t>::FromV8(v8::Isolate*,
                                v8::Local<v8::Value> val,
                                int64_t* out) {
  if (!val->IsNumber()) {
    return false;
  }
  // The two bounds differ on purpose: -2^63 is itself an `int64_t` and passes, while 2^63 is one
  // past the maximum and fails. The maximum, 2^63 - 1, has no exact double, so the test cannot be
  // written against it. Fractions are accepted and cut towards zero, unlike in the 32-bit
  // converters: -2.7 gives -2.
  const double number = val.As<v8::Number>()->Value();
  // Out-of-range casts are undefined behaviour: refuse them.
  if (!std::isfinite(number) || number < -9223372036854775808.0 ||
      number >= 9223372036854775808.0) {
    return false;
  }
  *out = static_cast<int64_t>(number);
  return true;
}

v8::Local<v8::Value> Converter<uint64_t>::ToV8(v8::Isolate* isolate,
                                               uint64_t val) {
  return v8::Number::New(isolate, static_cast<double>(val));
}

bool Converter<uint64_t>::FromV8(v8::Isolate*,
                                 v8::Local<v8::Value> val,
                                 uint64_t* out) {
  if (!val->IsNumber()) {
    return false;
  }
  const double number = val.As<v8::Number>()->Value();
  // The sign is tested before the fraction is cut, so -0.5 is refused although it would truncate
  // to 0. The upper bound is 2^64, one past the largest `uint64_t`.
  if (!std::isfinite(number) || number < 0 ||
      number >= 18446744073709551616.0) {
    return false;
  }
  *out = static_cast<uint64_t>(number);
  return true;
}

v8::Local<v8::Value> Converter<double>::ToV8(v8::Isolate* isolate, double val) {
  return v8::Number::New(isolate, val);
}

bool Converter<double>::FromV8(v8::Isolate*,
                               v8::Local<v8::Value> val,
                               double* out) {
  // NaN and the infinities are numbers too and pass through unchanged.
  if (!val->IsNumber()) {
    return false;
  }
  *out = val.As<v8::Number>()->Value();
  return true;
}

v8::Local<v8::Value> Converter<float>::ToV8(v8::Isolate* isolate, float val) {
  return v8::Number::New(isolate, val);
}

bool Converter<float>::FromV8(v8::Isolate*,
                              v8::Local<v8::Value> val,
                              float* out) {
  if (!val->IsNumber()) {
    return false;
  }
  // 1e39 is finite but too large and becomes infinity. NaN and the infinities fail the `isfinite`
  // test and reach the plain cast, which keeps them.
  const double value = val.As<v8::Number>()->Value();
  // Casting a finite double outside the float range is undefined: such
  // values become infinities, as rounding would make them.
  if (std::isfinite(value) &&
      std::fabs(value) > std::numeric_limits<float>::max()) {
    *out = value > 0 ? std::numeric_limits<float>::infinity()
                     : -std::numeric_limits<float>::infinity();
    return true;
  }
  *out = static_cast<float>(value);
  return true;
}

v8::Local<v8::Value> Converter<std::string>::ToV8(v8::Isolate* isolate,
                                                  std::string_view val) {
  return StringToV8(isolate, val);
}

bool Converter<std::string>::FromV8(v8::Isolate* isolate,
                                    v8::Local<v8::Value> val,
                                    std::string* out) {
  if (!val->IsString()) {
    return false;
  }
  v8::Local<v8::String> str = val.As<v8::String>();
  // `Utf8Length` counts bytes, not characters: "é" needs 2. The buffer has exactly that size, so
  // the write must leave out the terminator.
  std::string result(str->Utf8Length(isolate), '\0');
  str->WriteUtf8(isolate, result.data(), static_cast<int>(result.size()),
                 nullptr, v8::String::NO_NULL_TERMINATION);
  *out = std::move(result);
  return true;
}

v8::Local<v8::Value> Converter<std::u16string>::ToV8(
    v8::Isolate* isolate,
    const std::u16string& val) {
  v8::Local<v8::String> str;
  // The length is passed explicitly in UTF-16 units, so embedded zeros do not end the string.
  if (!v8::String::NewFromTwoByte(
           isolate, reinterpret_cast<const uint16_t*>(val.data()),
           v8::NewStringType::kNormal, static_cast<int>(val.size()))
           .ToLocal(&str)) {
    return v8::String::Empty(isolate);
  }
  return str;
}

bool Converter<std::u16string>::FromV8(v8::Isolate* isolate,
                                       v8::Local<v8::Value> val,
                                       std::u16string* out) {
  if (!val->IsString()) {
    return false;
  }
  v8::Local<v8::String> str = val.As<v8::String>();
  // `Length` counts UTF-16 units, so a character outside the basic plane fills two entries.
  std::u16string result(str->Length(), u'\0');
  str->Write(isolate, reinterpret_cast<uint16_t*>(result.data()), 0,
             static_cast<int>(result.size()), v8::String::NO_NULL_TERMINATION);
  *out = std::move(result);
  return true;
}

v8::Local<v8::Value> Converter<const char*>::ToV8(v8::Isolate* isolate,
                                                  const char* val) {
  // Building a `string_view` from a null pointer is undefined, so null is turned into an empty
  // view and script sees an empty string.
  return StringToV8(isolate, val ? std::string_view(val) : std::string_view());
}

v8::Local<v8::String> StringToV8(v8::Isolate* isolate, std::string_view val) {
  v8::Local<v8::String> str;
  // The size is tested before the cast to `int`: 4294967295 would become -1, which V8 takes as a
  // request to look for a terminator.
  if (val.size() > static_cast<size_t>(v8::String::kMaxLength) ||
      !v8::String::NewFromUtf8(isolate, val.data(), v8::NewStringType::kNormal,
                               static_cast<int>(val.size()))
           .ToLocal(&str)) {
    return v8::String::Empty(isolate);
  }
  return str;
}

// Despite the name, the result is a string and not a script Symbol. Internalised strings with
// equal text share one object, which makes property lookups cheap.
v8::Local<v8::String> StringToSymbol(v8::Isolate* isolate,
                                     std::string_view val) {
  v8::Local<v8::String> str;
  if (!v8::String::NewFromUtf8(isolate, val.data(),
                               v8::NewStringType::kInternalized,
                               static_cast<int>(val.size()))
           .ToLocal(&str)) {
    return v8::String::Empty(isolate);
  }
  return str;
}

std::string V8ToString(v8::Isolate* isolate, v8::Local<v8::Value> val) {
  std::string result;
  // An empty handle must not reach `FromV8`, which dereferences it. The returned flag can be
  // ignored, because a refused value leaves `result` empty.
  if (!val.IsEmpty()) {
    Converter<std::string>::FromV8(isolate, val, &result);
  }
  return result;
}

}  // namespace gin
