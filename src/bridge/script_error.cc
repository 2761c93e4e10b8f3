/*
 * Makes an error object by calling the V8 factory that matches the given name. `MakerFor` looks
 * the factory up; a name outside its table falls back to a plain `Error` that is then given the
 * name as a property. A failed step abandons the half-built object and returns empty.
 */
#include "src/bridge/script_error.h"

#include <v8-exception.h>
#include <v8-isolate.h>

#include <string>
#include <string_view>

#include "platform/gin/converter.h"

namespace vireo {
namespace {

using ErrorMaker = v8::Local<v8::Value> (*)(v8::Local<v8::String>);

// The engine's error classes a message alone can make, by name.
ErrorMaker MakerFor(std::string_view name) {
  struct Entry {
    std::string_view name;
    ErrorMaker maker;
  };
  static constexpr Entry kMakers[] = {
      {"Error", &v8::Exception::Error},
      {"TypeError", &v8::Exception::TypeError},
      {"RangeError", &v8::Exception::RangeError},
      {"ReferenceError", &v8::Exception::ReferenceError},
      {"SyntaxError", &v8::Exception::SyntaxError},
  };
  // The match is exact and case-sensitive: "typeerror" finds nothing.
  for (const Entry& entry : kMakers) {
    if (entry.name == name) {
      return entry.maker;
    }
  }
  return nullptr;
}

}  // namespace

v8::MaybeLocal<v8::Object> NewScriptError(v8::Local<v8::Context> context,
                                          v8::Local<v8::String> name,
                                          v8::Local<v8::String> message,
                                          v8::Local<v8::String> stack) {
  v8::Isolate* isolate = context->GetIsolate();
  // V8's factories take the error's prototype from the entered context, so `instanceof` works
  // against that context's classes.
  v8::Context::Scope context_scope(context);
  const std::string name_text = gin::V8ToString(isolate, name);
  ErrorMaker maker = MakerFor(name_text);
  v8::Local<v8::Value> made = (maker ? maker : &v8::Exception::Error)(message);
  if (made.IsEmpty() || !made->IsObject()) {
    return {};
  }
  v8::Local<v8::Object> error = made.As<v8::Object>();
  // "AbortError" has no maker and gets an own `name`; "TypeError" inherits its name from its
  // prototype.
  if (!maker && !name_text.empty() &&
      !error->Set(context, gin::StringToV8(isolate, "name"), name)
           .FromMaybe(false)) {
    return {};
  }
  // An empty handle must be ruled out before `Length()` is called.
  if (!stack.IsEmpty() && stack->Length() > 0 &&
      !error->Set(context, gin::StringToV8(isolate, "stack"), stack)
           .FromMaybe(false)) {
    return {};
  }
  return error;
}

}  // namespace vireo
