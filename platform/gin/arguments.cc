/*
 * Walks over the arguments of one V8 callback and sends its result or error back through the same
 * callback info. Each constructor sets one of the two info pointers and leaves the other null;
 * `is_for_property_` tells which one may be dereferenced, so the accessors branch on it first. The
 * cursor is relative: the argument shown is number `first_ + next_` of the real call.
 */
#include "platform/gin/arguments.h"

#include <v8-exception.h>

#include <cstdio>
#include <string>

namespace gin {

Arguments::Arguments(const v8::FunctionCallbackInfo<v8::Value>& info)
    : isolate_(info.GetIsolate()),
      function_info_(&info),
      is_for_property_(false) {}

Arguments::Arguments(const v8::PropertyCallbackInfo<v8::Value>& info)
    : isolate_(info.GetIsolate()),
      property_info_(&info),
      is_for_property_(true) {}

Arguments::~Arguments() = default;

v8::Local<v8::Value> Arguments::PeekNext() const {
  if (is_for_property_ || next_ >= Length()) {
    return {};
  }
  return (*function_info_)[first_ + next_];
}

void Arguments::Skip() {
  if (!is_for_property_ && next_ < Length()) {
    ++next_;
  }
}

// With five arguments and `next_` at 2, `first_` becomes 2, `next_` 0 and `Length()` 3. Later
// calls add to `first_`.
void Arguments::DropArgumentsBeforeCursor() {
  first_ += next_;
  next_ = 0;
}

void Arguments::SetReturnValue(v8::Local<v8::Value> val) {
  if (is_for_property_) {
    property_info_->GetReturnValue().Set(val);
  } else {
    function_info_->GetReturnValue().Set(val);
  }
}

void Arguments::ThrowError() const {
  if (is_for_property_) {
    ThrowTypeError(kPropertyConversionError);
    return;
  }
  // Tested before the index, because `GetNext` does not advance when it runs out: `next_ - 1`
  // would then blame the last argument that was read.
  if (insufficient_arguments_) {
    ThrowTypeError(kInsufficientArgumentsError);
    return;
  }
  // `GetNext` advances before it converts, so the failed argument lies one behind the cursor. If
  // nothing was read, the index is -1 and the type stays "undefined".
  const int index = next_ - 1;
  std::string type = "undefined";
  if (index >= 0 && index < Length()) {
    type = V8ToString(isolate_,
                      (*function_info_)[first_ + index]->TypeOf(isolate_));
  }
  // That is 66 + 32 = 98 bytes. The fixed text without its two placeholders takes 61 and the
  // terminator 1, which leaves 36 for the index and the type name.
  char buffer[sizeof(kArgumentConversionErrorFormat) + 32];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::snprintf(buffer, sizeof(buffer), kArgumentConversionErrorFormat, index,
                type.c_str());
#pragma GCC diagnostic pop
  ThrowTypeError(buffer);
}

void Arguments::ThrowTypeError(std::string_view message) const {
  isolate_->ThrowException(
      v8::Exception::TypeError(StringToV8(isolate_, message)));
}

int Arguments::Length() const {
  return is_for_property_ ? 0 : function_info_->Length() - first_;
}

v8::Local<v8::Object> Arguments::GetHolderObject() const {
  return is_for_property_ ? property_info_->Holder() : function_info_->Holder();
}

v8::Local<v8::Value> Arguments::GetThisValue() const {
  if (is_for_property_) {
    return property_info_->This();
  }
  return function_info_->This();
}

v8::Local<v8::Value> Arguments::GetDataValue() const {
  return is_for_property_ ? property_info_->Data() : function_info_->Data();
}

v8::Local<v8::Context> Arguments::GetContext() const {
  return isolate_->GetCurrentContext();
}

}  // namespace gin
