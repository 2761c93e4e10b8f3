#ifndef PLATFORM_BLINK_RENDERER_MODULE_TYPES_H_
#define PLATFORM_BLINK_RENDERER_MODULE_TYPES_H_

#include <v8-context.h>
#include <v8-data.h>
#include <v8-local-handle.h>
#include <v8-promise.h>
#include <v8-value.h>

#include <string>

#include "platform/network/url/gurl.h"

namespace blink {

// The module types a page imports: "javascript" (no type asserted),
// "json" and "css" (asserted with `assert { type: ... }`).
inline constexpr char kJavaScriptModuleType[] = "javascript";

// The `type` asserted among an import's `assertions`: key and value pairs,
// each followed by its source position when `with_positions` (a static
// import's). "javascript" without one.
std::string AssertedModuleType(v8::Local<v8::Context> context,
                               v8::Local<v8::FixedArray> assertions,
                               bool with_positions);

bool IsKnownModuleType(const std::string& type);

// The key of `url` imported as `type` in a document's module map: the URL
// itself for a script, so that a URL is one script whoever imports it.
std::string ModuleMapKey(const GURL& url, const std::string& type);

// Empty when an answer of `mime_type` may be the module of `type` at
// `url`; else why not.
std::string CheckModuleMimeType(const GURL& url,
                                const std::string& type,
                                const std::string& mime_type);

// The value a JSON or CSS module exports as its default: the parsed JSON
// text, or a constructed CSSStyleSheet of the world's own class holding
// the text. Empty, with the exception thrown, when the text is not that.
v8::MaybeLocal<v8::Value> SyntheticModuleValue(v8::Local<v8::Context> context,
                                               const std::string& type,
                                               const std::string& text);

// A promise of an import that cannot start, rejected with a TypeError of
// `message`.
v8::MaybeLocal<v8::Promise> RejectedImport(v8::Local<v8::Context> context,
                                           const char* message);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_MODULE_TYPES_H_
