/*
 * Builds page classes out of script text: native callbacks are gathered on a plain object, the
 * text is compiled and run in the given context, and the function it yields is called with that
 * object and the data helpers. Utf8Of separately turns a script value into UTF-8.
 */
#include "platform/blink/renderer/page_script_class.h"

#include <v8-external.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-object.h>
#include <v8-primitive.h>
#include <v8-script.h>

#include "platform/blink/renderer/page_data.h"

namespace blink {

v8::MaybeLocal<v8::Value> MakePageScriptClass(
    v8::Local<v8::Context> context,
    void* self,
    std::span<const NativeMethod> methods,
    const char* source) {
  v8::Isolate* isolate = context->GetIsolate();
  // The pointer is held raw, so self must outlive any call the script can still make to these
  // functions.
  v8::Local<v8::External> data = v8::External::New(isolate, self);
  v8::Local<v8::Object> native = v8::Object::New(isolate);
  for (const auto& [name, callback] : methods) {
    v8::Local<v8::Function> function;
    v8::Local<v8::String> key;
    if (!v8::Function::New(context, callback, data).ToLocal(&function) ||
        !v8::String::NewFromUtf8(isolate, name).ToLocal(&key) ||
        native->Set(context, key, function).IsNothing()) {
      return {};
    }
  }
  v8::Local<v8::String> text;
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> maker;
  v8::Local<v8::Object> helpers = PageData::HelpersOnFirstUse(context);
  v8::Local<v8::Value> argv[] = {
      native, helpers.IsEmpty() ? v8::Undefined(isolate).As<v8::Value>()
                                : helpers.As<v8::Value>()};
  // A script that runs but yields something other than a function leaves the result empty with no
  // exception pending.
  if (!v8::String::NewFromUtf8(isolate, source).ToLocal(&text) ||
      !v8::Script::Compile(context, text).ToLocal(&script) ||
      !script->Run(context).ToLocal(&maker) || !maker->IsFunction()) {
    return {};
  }
  return maker.As<v8::Function>()->Call(context, v8::Undefined(isolate), 2,
                                        argv);
}

std::string Utf8Of(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::Local<v8::String> text;
  if (!value->ToString(isolate->GetCurrentContext()).ToLocal(&text)) {
    return std::string();
  }
  // Replacing a lone surrogate keeps the size right: both it and U+FFFD count as three bytes.
  std::string out(text->Utf8Length(isolate), '\0');
  text->WriteUtf8(
      isolate, out.data(), static_cast<int>(out.size()), nullptr,
      v8::String::NO_NULL_TERMINATION | v8::String::REPLACE_INVALID_UTF8);
  return out;
}

}  // namespace blink
