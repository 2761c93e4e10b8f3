/*
 * Chooses at compile time how a native type crosses to and from script. `ConvertToV8` and
 * `ConvertFromV8` deduce the type and forward to its `Converter` specialisation; a type without
 * one does not compile, since the primary template is empty. Scalar and string converters are only
 * declared here, while those for handles, arrays and character arrays are templates and so have
 * their bodies in place. The vector converter calls the element's own converter, so nested vectors
 * work as well.
 */
#ifndef PLATFORM_GIN_CONVERTER_H_
#define PLATFORM_GIN_CONVERTER_H_

#include <v8-array-buffer.h>
#include <v8-container.h>
#include <v8-context.h>
#include <v8-external.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-promise.h>
#include <v8-typed-array.h>
#include <v8-value.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace gin {

// Converts between native values and script values. `FromV8` returns false
// for a value of the wrong shape and then leaves `out` as it was; `ToV8`
// uses the isolate's current context where it needs one.
template <typename T, typename Enable = void>
struct Converter {};

template <>
struct Converter<bool> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, bool val);
  // Any value converts, by its truthiness.
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> val, bool* out);
};

template <>
struct Converter<int32_t> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, int32_t val);
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> val,
                     int32_t* out);
};

// Covers whole numbers from 0 to 4294967295.
template <>
struct Converter<uint32_t> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, uint32_t val);
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> val,
                     uint32_t* out);
};

// 64-bit integers cross as numbers, exact up to 2^53.
template <>
struct Converter<int64_t> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, int64_t val);
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> val,
                     int64_t* out);
};

// The largest values do not survive a round trip: 18446744073709551615 is rounded to 2^64 by
// `ToV8`, and `FromV8` then refuses that as out of range.
template <>
struct Converter<uint64_t> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, uint64_t val);
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> val,
                     uint64_t* out);
};

template <>
struct Converter<double> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, double val);
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> val,
                     double* out);
};

// Widening to a script number is exact, so script sees the float's real value: 0.1f arrives as
// 0.10000000149011612.
template <>
struct Converter<float> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, float val);
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> val,
                     float* out);
};

// UTF-8.
template <>
struct Converter<std::string> {
  // Takes a view, so a `std::string` passed through `ConvertToV8` is not copied on the native side
  // first.
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, std::string_view val);
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> val,
                     std::string* out);
};

// Copies UTF-16 units in both directions without transcoding, so unpaired surrogates are kept.
template <>
struct Converter<std::u16string> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate,
                                   const std::u16string& val);
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> val,
                     std::u16string* out);
};

// One way only: a raw pointer could not own characters read from script, so `ConvertFromV8` into a
// `const char*` does not compile.
template <>
struct Converter<const char*> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, const char* val);
};

// Needed for string literals: `ConvertToV8(isolate, "abc")` deduces `char[4]`, not a pointer. The
// text ends at the first zero character, as the length is lost on the way.
template <size_t N>
struct Converter<char[N]> {
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate, const char* val) {
    return Converter<const char*>::ToV8(isolate, val);
  }
};

namespace internal {

// Shape test of a script value for each handle type.
template <typename T>
bool HasHandleType(v8::Local<v8::Value> val) {
  // This branch alone copes with an empty handle; the others dereference `val`, so their callers
  // must pass a handle that holds a value.
  if constexpr (std::is_same_v<T, v8::Value>) {
    return !val.IsEmpty();
  } else if constexpr (std::is_same_v<T, v8::Object>) {
    return val->IsObject();
  } else if constexpr (std::is_same_v<T, v8::Function>) {
    return val->IsFunction();
  } else if constexpr (std::is_same_v<T, v8::String>) {
    return val->IsString();
  } else if constexpr (std::is_same_v<T, v8::Array>) {
    return val->IsArray();
  } else if constexpr (std::is_same_v<T, v8::Number>) {
    return val->IsNumber();
  } else if constexpr (std::is_same_v<T, v8::Boolean>) {
    return val->IsBoolean();
  } else if constexpr (std::is_same_v<T, v8::External>) {
    return val->IsExternal();
  } else if constexpr (std::is_same_v<T, v8::Promise>) {
    return val->IsPromise();
  } else if constexpr (std::is_same_v<T, v8::ArrayBuffer>) {
    return val->IsArrayBuffer();
  } else if constexpr (std::is_same_v<T, v8::ArrayBufferView>) {
    return val->IsArrayBufferView();
  } else if constexpr (std::is_same_v<T, v8::Uint8Array>) {
    return val->IsUint8Array();
  } else {
    // The condition depends on `T`, so it fires only when an unlisted type is really used; a plain
    // `false` could reject the header itself.
    static_assert(sizeof(T) == 0, "no shape test for this handle type");
    return false;
  }
}

}  // namespace internal

// Handles: `ToV8` passes them through; `FromV8` checks the shape (any value
// is a `v8::Value`).
template <typename T>
struct Converter<v8::Local<T>> {
  static v8::Local<v8::Value> ToV8(v8::Isolate*, v8::Local<T> val) {
    return val;
  }
  static bool FromV8(v8::Isolate*,
                     v8::Local<v8::Value> val,
                     v8::Local<T>* out) {
    // The shape has to be tested before `As`, which is not a checked conversion in ordinary V8
    // builds.
    if (!internal::HasHandleType<T>(val)) {
      return false;
    }
    *out = val.As<T>();
    return true;
  }
};

// Arrays; a failing element fails the whole conversion.
template <typename T>
struct Converter<std::vector<T>> {
  // Needs an entered context, because storing elements is an operation on a script object.
  static v8::Local<v8::Value> ToV8(v8::Isolate* isolate,
                                   const std::vector<T>& val) {
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::Array> array =
        v8::Array::New(isolate, static_cast<int>(val.size()));
    for (size_t i = 0; i < val.size(); ++i) {
      if (array
              ->Set(context, static_cast<uint32_t>(i),
                    Converter<T>::ToV8(isolate, val[i]))
              .IsNothing()) {
        // An empty handle reports that storing an element threw; callers have to test for it
        // before using the result.
        return {};
      }
    }
    return array;
  }
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> val,
                     std::vector<T>* out) {
    // Only real arrays pass: typed arrays and array-like objects are refused.
    if (!val->IsArray()) {
      return false;
    }
    v8::Local<v8::Array> array = val.As<v8::Array>();
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    // Elements are gathered in a local vector, so a failure halfway leaves `out` untouched.
    std::vector<T> result;
    result.reserve(array->Length());
    // The length is read again on each pass, because `Get` may run a script getter that changes
    // the array.
    for (uint32_t i = 0; i < array->Length(); ++i) {
      v8::Local<v8::Value> element;
      // Empty when a getter threw; the exception is then still pending as this returns false.
      if (!array->Get(context, i).ToLocal(&element)) {
        return false;
      }
      // `T` must be default-constructible. A hole normally reads as undefined, so [1,,3] fails for
      // `int32_t` elements but gives false in the middle for `bool`.
      T item;
      if (!Converter<T>::FromV8(isolate, element, &item)) {
        return false;
      }
      result.push_back(std::move(item));
    }
    // Replaces what `out` held before instead of appending to it.
    out->swap(result);
    return true;
  }
};

template <typename T>
v8::Local<v8::Value> ConvertToV8(v8::Isolate* isolate, const T& val) {
  return Converter<T>::ToV8(isolate, val);
}

// The type of `out` picks the rule: a script value of 2.5 is refused for `int32_t`, becomes 2 for
// `int64_t` and stays 2.5 for `double`.
template <typename T>
bool ConvertFromV8(v8::Isolate* isolate, v8::Local<v8::Value> val, T* out) {
  return Converter<T>::FromV8(isolate, val, out);
}

// A string from UTF-8; the empty string when V8 refuses it (too long).
v8::Local<v8::String> StringToV8(v8::Isolate* isolate, std::string_view val);
// An internalised string, for property names used again and again.
v8::Local<v8::String> StringToSymbol(v8::Isolate* isolate,
                                     std::string_view val);
// UTF-8 of a string value; empty for any other value.
std::string V8ToString(v8::Isolate* isolate, v8::Local<v8::Value> val);

}  // namespace gin

#endif  // PLATFORM_GIN_CONVERTER_H_
