#ifndef PLATFORM_BLINK_RENDERER_PAGE_SCRIPT_CLASS_H_
#define PLATFORM_BLINK_RENDERER_PAGE_SCRIPT_CLASS_H_

#include <v8-context.h>
#include <v8-function-callback.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include <span>
#include <string>
#include <utility>

namespace blink {

using NativeMethod = std::pair<const char*, v8::FunctionCallback>;

// A page class written in script: `source` evaluates to a function taking
// (natives, data helpers), where the natives are `methods` bound with
// `self` as their data and the helpers the world's text and data globals'
// (PageData::Helpers). Answers what that function made; empty when a step
// failed, with any exception left to the caller's TryCatch.
v8::MaybeLocal<v8::Value> MakePageScriptClass(
    v8::Local<v8::Context> context,
    void* self,
    std::span<const NativeMethod> methods,
    const char* source);

// The UTF-8 of a script value's string; lone surrogates become U+FFFD, as
// a USVString's do. Empty when it has no string.
std::string Utf8Of(v8::Isolate* isolate, v8::Local<v8::Value> value);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_SCRIPT_CLASS_H_
