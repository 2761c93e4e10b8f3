/*
 * Decides what kind of module an import asks for, under which key it is kept, whether the server's
 * answer fits that kind, and what value a JSON or CSS module holds. The type string from
 * `AssertedModuleType` is what the other functions take. It can be any text a page wrote, so
 * `IsKnownModuleType` has to pass it first: the MIME check would treat an unknown type as a
 * script, and `SyntheticModuleValue` would treat it as CSS.
 */
#include "platform/blink/renderer/module_types.h"

#include <v8-exception.h>
#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-json.h>
#include <v8-object.h>
#include <v8-primitive.h>

#include <cctype>

namespace blink {
namespace {

v8::Local<v8::String> V8Text(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

std::string TextOf(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  v8::String::Utf8Value text(isolate, value);
  return *text ? std::string(*text, text.length()) : std::string();
}

// The MIME type's essence, lower case: "type/subtype".
std::string EssenceOf(const std::string& mime_type) {
  // For " Text/CSS ; charset=utf-8" the cut leaves " Text/CSS ", the two trims make it "Text/CSS"
  // and the last loop gives "text/css". Without a semicolon `find` returns `npos` and the whole
  // string is taken.
  std::string essence = mime_type.substr(0, mime_type.find(';'));
  while (!essence.empty() &&
         std::isspace(static_cast<unsigned char>(essence.back()))) {
    essence.pop_back();
  }
  size_t start = 0;
  while (start < essence.size() &&
         std::isspace(static_cast<unsigned char>(essence[start]))) {
    ++start;
  }
  essence = essence.substr(start);
  for (char& c : essence) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return essence;
}

// "application/manifest+json" passes by its suffix; a bare "+json" without a slash does not.
bool IsJsonMimeType(const std::string& essence) {
  return essence == "application/json" || essence == "text/json" ||
         (essence.find('/') != std::string::npos && essence.ends_with("+json"));
}

}  // namespace

std::string AssertedModuleType(v8::Local<v8::Context> context,
                               v8::Local<v8::FixedArray> assertions,
                               bool with_positions) {
  if (assertions.IsEmpty()) {
    return kJavaScriptModuleType;
  }
  v8::Isolate* isolate = context->GetIsolate();
  // With positions, two assertions take six entries and their keys stand at 0 and 3; without, they
  // take four, with keys at 0 and 2.
  const int step = with_positions ? 3 : 2;
  for (int i = 0; i + 1 < assertions->Length(); i += step) {
    v8::Local<v8::Data> key = assertions->Get(context, i);
    v8::Local<v8::Data> value = assertions->Get(context, i + 1);
    if (key->IsValue() && value->IsValue() &&
        TextOf(isolate, key.As<v8::Value>()) == "type") {
      return TextOf(isolate, value.As<v8::Value>());
    }
  }
  return kJavaScriptModuleType;
}

bool IsKnownModuleType(const std::string& type) {
  return type == kJavaScriptModuleType || type == "json" || type == "css";
}

// One URL imported as a script and as "json" gives two keys, the second ending in " json", so the
// two modules do not share an entry.
std::string ModuleMapKey(const GURL& url, const std::string& type) {
  // A space never stands in a URL's serialization.
  return type == kJavaScriptModuleType ? url.spec() : url.spec() + " " + type;
}

std::string CheckModuleMimeType(const GURL& url,
                                const std::string& type,
                                const std::string& mime_type) {
  // A missing MIME type gives an empty essence, which is refused for JSON and CSS but passes for a
  // script.
  const std::string essence = EssenceOf(mime_type);
  const std::string refused =
      "Failed to load module script: the server answered " + url.spec() +
      " with the MIME type \"" + essence + "\", expected ";
  if (type == "json") {
    return IsJsonMimeType(essence) ? std::string()
                                   : refused + "a JSON MIME type.";
  }
  if (type == "css") {
    return essence == "text/css" ? std::string() : refused + "\"text/css\".";
  }
  // A script's answer is not checked, but data of a known other kind is
  // never run as one.
  if (IsJsonMimeType(essence) || essence == "text/css") {
    return refused + "a JavaScript MIME type.";
  }
  return std::string();
}

v8::MaybeLocal<v8::Value> SyntheticModuleValue(v8::Local<v8::Context> context,
                                               const std::string& type,
                                               const std::string& text) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::EscapableHandleScope handle_scope(isolate);
  if (type == "json") {
    v8::Local<v8::Value> value;
    // A failed parse leaves V8's SyntaxError pending for the caller.
    if (!v8::JSON::Parse(context, V8Text(isolate, text)).ToLocal(&value)) {
      return {};
    }
    return handle_scope.Escape(value);
  }
  v8::Local<v8::Value> constructor;
  v8::Local<v8::Object> sheet;
  v8::Local<v8::Value> replace;
  // A step may fail with an exception pending or, where a value is just not a function, without
  // one; the TypeError below covers both cases.
  if (!context->Global()
           ->Get(context, V8Text(isolate, "CSSStyleSheet"))
           .ToLocal(&constructor) ||
      !constructor->IsFunction() ||
      !constructor.As<v8::Function>()->NewInstance(context).ToLocal(&sheet) ||
      !sheet->Get(context, V8Text(isolate, "replaceSync")).ToLocal(&replace) ||
      !replace->IsFunction()) {
    // A terminating isolate gets no new exception; the termination itself unwinds the scripts.
    if (!isolate->IsExecutionTerminating()) {
      isolate->ThrowException(v8::Exception::TypeError(
          V8Text(isolate, "CSS modules need the page's CSSStyleSheet")));
    }
    return {};
  }
  v8::Local<v8::Value> argv[] = {V8Text(isolate, text)};
  // `sheet` is the receiver, as in `sheet.replaceSync(text)`; an exception thrown there stays
  // pending for the caller.
  if (replace.As<v8::Function>()->Call(context, sheet, 1, argv).IsEmpty()) {
    return {};
  }
  return handle_scope.Escape(sheet);
}

v8::MaybeLocal<v8::Promise> RejectedImport(v8::Local<v8::Context> context,
                                           const char* message) {
  v8::Local<v8::Promise::Resolver> resolver;
  // The failure travels in the promise, so `import()` itself returns normally. The result is empty
  // only when no resolver can be made.
  if (!v8::Promise::Resolver::New(context).ToLocal(&resolver)) {
    return {};
  }
  v8::Isolate* isolate = context->GetIsolate();
  (void)resolver
      ->Reject(context,
               v8::Exception::TypeError(
                   v8::String::NewFromUtf8(isolate, message).ToLocalChecked()))
      .IsNothing();
  return resolver->GetPromise();
}

}  // namespace blink
