#ifndef PLATFORM_GIN_ARGUMENTS_H_
#define PLATFORM_GIN_ARGUMENTS_H_

#include <v8-function-callback.h>
#include <v8-local-handle.h>

#include <string_view>

#include "platform/gin/converter.h"

namespace gin {

// Fixed texts of the generic argument errors.
inline constexpr char kPropertyConversionError[] =
    "A property access could not convert its value";
static_assert(sizeof(kPropertyConversionError) - 1 == 45);
inline constexpr char kInsufficientArgumentsError[] =
    "Insufficient number of arguments.";
static_assert(sizeof(kInsufficientArgumentsError) - 1 == 33);
// Formatted with the zero-based argument index and the value's `typeof`.
inline constexpr char kArgumentConversionErrorFormat[] =
    "Argument %d could not be converted: a value of type %s was given.";
static_assert(sizeof(kArgumentConversionErrorFormat) - 1 == 65);

// Cursor over the arguments of one call from script: a function call or a
// property access. Lives on the stack of the V8 callback; reads nothing that
// outlives the call.
class Arguments {
 public:
  explicit Arguments(const v8::FunctionCallbackInfo<v8::Value>& info);
  explicit Arguments(const v8::PropertyCallbackInfo<v8::Value>& info);
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;
  ~Arguments();

  // The holder (for a function call, the receiver).
  template <typename T>
  bool GetHolder(T* out) const {
    return ConvertFromV8(isolate_, GetHolderObject(), out);
  }
  template <typename T>
  bool GetThis(T* out) const {
    return ConvertFromV8(isolate_, GetThisValue(), out);
  }
  template <typename T>
  bool GetData(T* out) const {
    return ConvertFromV8(isolate_, GetDataValue(), out);
  }

  // Converts the next argument and advances past it. At the end, sets the
  // insufficient-arguments flag and fails.
  template <typename T>
  bool GetNext(T* out) {
    if (is_for_property_ || next_ >= Length()) {
      insufficient_arguments_ = true;
      return false;
    }
    v8::Local<v8::Value> val = (*function_info_)[first_ + next_++];
    return ConvertFromV8(isolate_, val, out);
  }

  // The next argument without advancing; empty at the end.
  v8::Local<v8::Value> PeekNext() const;
  // Moves the cursor by one, unless it is at the end.
  void Skip();
  // Hides the arguments before the cursor, which the runtime bound in front
  // of the caller's: from then on indexes, `Length` and errors count only the
  // caller's arguments.
  void DropArgumentsBeforeCursor();

  template <typename T>
  void Return(const T& val) {
    SetReturnValue(ConvertToV8(isolate_, val));
  }
  void SetReturnValue(v8::Local<v8::Value> val);

  // Throws the generic argument error for the cursor's state: the property
  // text, the too-few-arguments text, or the text naming the argument just
  // read (the cursor position minus one) and its `typeof`.
  void ThrowError() const;
  void ThrowTypeError(std::string_view message) const;

  int Length() const;
  v8::Local<v8::Object> GetHolderObject() const;
  v8::Local<v8::Value> GetThisValue() const;
  v8::Local<v8::Value> GetDataValue() const;
  // The context in which native callbacks run script: the current one.
  v8::Local<v8::Context> GetContext() const;

  v8::Isolate* isolate() const { return isolate_; }
  int next() const { return next_; }
  bool insufficient_arguments() const { return insufficient_arguments_; }
  void set_insufficient_arguments() { insufficient_arguments_ = true; }
  bool is_for_property() const { return is_for_property_; }
  // Null for a property access.
  const v8::FunctionCallbackInfo<v8::Value>* function_info() const {
    return function_info_;
  }

 private:
  v8::Isolate* const isolate_;
  const v8::FunctionCallbackInfo<v8::Value>* const function_info_ = nullptr;
  const v8::PropertyCallbackInfo<v8::Value>* const property_info_ = nullptr;
  // Index of the first argument the cursor shows.
  int first_ = 0;
  int next_ = 0;
  bool insufficient_arguments_ = false;
  const bool is_for_property_;
};

}  // namespace gin

#endif  // PLATFORM_GIN_ARGUMENTS_H_
