/*
 * Compiles the sources of the page classes ahead of use in a throwaway context, so that V8's
 * per-isolate compilation cache can serve later compiles of the same text. The sources come from
 * string constants and from two blocks of bytes bounded by start and end symbols, and one loop
 * handles both kinds.
 */
#include "platform/blink/renderer/page_script_class_sources.h"

#include <v8-context.h>
#include <v8-exception.h>
#include <v8-local-handle.h>
#include <v8-primitive.h>
#include <v8-script.h>

#include <cstddef>
#include <string_view>

// Scripts of page classes that are built from files, placed beside their
// classes.
extern "C" const char vireo_cache_storage_script_start[];
extern "C" const char vireo_cache_storage_script_end[];
extern "C" const char vireo_page_web_apis_script_start[];
extern "C" const char vireo_page_web_apis_script_end[];

namespace blink {

bool WarmPageScriptClasses(v8::Isolate* isolate) {
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = v8::Context::New(isolate);
  if (context.IsEmpty()) {
    return false;
  }
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  const std::string_view sources[] = {
      kAbortSignalStaticsClassSource,
      kAdoptedSheetsClassSource,
      kBroadcastChannelsClassSource,
      kCanvas2dClassSource,
      kEditingCommandsClassSource,
      kFormControlsClassSource,
      kLayoutObserversClassSource,
      kPageGlobalsClassSource,
      kPerformanceTimelineClassSource,
      kSubtleCryptoClassSource,
      kWebSocketClassSource,
      kXmlHttpRequestClassSource,
      std::string_view(vireo_cache_storage_script_start,
                       static_cast<size_t>(vireo_cache_storage_script_end -
                                           vireo_cache_storage_script_start)),
      std::string_view(vireo_page_web_apis_script_start,
                       static_cast<size_t>(vireo_page_web_apis_script_end -
                                           vireo_page_web_apis_script_start)),
  };
  // Compiled as `MakePageScriptClass` compiles them (no origin), so that
  // the isolate finds them again.
  bool compiled = true;
  // A source that fails does not end the loop: the others are still compiled, and the answer is
  // false if one or more failed.
  for (std::string_view source : sources) {
    v8::Local<v8::String> text;
    v8::Local<v8::Script> script;
    // The length is passed explicitly because the symbol-bounded views end at their end symbol,
    // not at a terminating zero.
    if (!v8::String::NewFromUtf8(isolate, source.data(),
                                 v8::NewStringType::kNormal,
                                 static_cast<int>(source.size()))
             .ToLocal(&text) ||
        !v8::Script::Compile(context, text).ToLocal(&script)) {
      // Clears the caught exception so that the next source starts with none pending.
      try_catch.Reset();
      compiled = false;
    }
  }
  return compiled;
}

}  // namespace blink
