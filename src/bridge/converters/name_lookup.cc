/*
 * Folds names byte by byte without a locale, leaving bytes outside A to Z alone, and makes script
 * strings from fixed names.
 */
#include "src/bridge/converters/name_lookup.h"

#include "platform/gin/converter.h"

namespace vireo {

std::string FoldAsciiCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return folded;
}

v8::Local<v8::Value> EnumToV8String(v8::Isolate* isolate,
                                    std::string_view name) {
  return gin::StringToV8(isolate, name);
}

}  // namespace vireo
