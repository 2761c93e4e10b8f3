#ifndef PLATFORM_CONTENT_PUBLIC_RENDERER_V8_VALUE_CONVERTER_H_
#define PLATFORM_CONTENT_PUBLIC_RENDERER_V8_VALUE_CONVERTER_H_

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include <memory>

#include "platform/base/values.h"

namespace content {

// Converts between script values and the engine's value trees. Objects
// give dictionaries of their own enumerable string-keyed properties,
// arrays lists, buffers and their views binary values, 32-bit integers
// integers and other finite numbers doubles; null gives the none value.
// Undefined, functions, symbols and non-finite numbers give nothing (as an
// object's property they are left out, as an array's element they become
// the none value), and so do values nested deeper than 100 levels or
// reached again through a cycle. Used on the context's thread.
class V8ValueConverter {
 public:
  static std::unique_ptr<V8ValueConverter> Create();

  virtual ~V8ValueConverter() = default;

  // Null when `value` gives nothing.
  virtual std::unique_ptr<base::Value> FromV8Value(
      v8::Local<v8::Value> value,
      v8::Local<v8::Context> context) const = 0;
  // Binary values become `ArrayBuffer`s. Empty when V8 cannot make a value.
  virtual v8::Local<v8::Value> ToV8Value(
      const base::Value& value,
      v8::Local<v8::Context> context) const = 0;
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_RENDERER_V8_VALUE_CONVERTER_H_
