/*
 * Turns a renderer's cache statistics into nested script objects. `ConvertWebFrameRecordToV8`
 * builds the outer object and calls `ConvertResourceStatToV8` once for each resource kind, so the
 * inner objects share one shape.
 */
#include "src/bridge/converters/web_cache_converters.h"

#include <string_view>

#include "src/bridge/script_dictionary.h"

namespace vireo {
namespace {

// Counts characters without the terminating null, unlike `sizeof` on the arrays below, and is
// `constexpr` so that the assertion can use it.
constexpr size_t Length(std::string_view text) {
  return text.size();
}

// These keys are what scripts read, so renaming one changes the script interface.
inline constexpr char kCount[] = "count";
inline constexpr char kSize[] = "size";
inline constexpr char kLiveSize[] = "liveSize";
inline constexpr char kImages[] = "images";
inline constexpr char kScripts[] = "scripts";
inline constexpr char kCssStyleSheets[] = "cssStyleSheets";
inline constexpr char kXslStyleSheets[] = "xslStyleSheets";
inline constexpr char kFonts[] = "fonts";
inline constexpr char kOther[] = "other";
// Changing the length of a key listed here stops the build until its number is changed too;
// "cssStyleSheets", for instance, is 3 + 5 + 6 = 14 characters.
static_assert(Length(kCount) == 5 && Length(kLiveSize) == 8 &&
              Length(kImages) == 6 && Length(kScripts) == 7 &&
              Length(kCssStyleSheets) == 14 && Length(kXslStyleSheets) == 14 &&
              Length(kFonts) == 5 && Length(kOther) == 5);

}  // namespace

v8::Local<v8::Value> ConvertResourceStatToV8(
    v8::Isolate* isolate,
    const blink::WebCacheResourceTypeStat& stat) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  dictionary.Set(kCount, stat.count);
  dictionary.Set(kSize, stat.size);
  // The names differ on the two sides: `liveSize` carries the native `decoded_size`.
  dictionary.Set(kLiveSize, stat.decoded_size);
  return dictionary.GetHandle();
}

v8::Local<v8::Value> ConvertWebFrameRecordToV8(
    v8::Isolate* isolate,
    const blink::WebCacheResourceTypeStats& stats) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  dictionary.SetValue(kImages, ConvertResourceStatToV8(isolate, stats.images));
  dictionary.SetValue(kScripts,
                      ConvertResourceStatToV8(isolate, stats.scripts));
  dictionary.SetValue(kCssStyleSheets,
                      ConvertResourceStatToV8(isolate, stats.css_style_sheets));
  dictionary.SetValue(kXslStyleSheets,
                      ConvertResourceStatToV8(isolate, stats.xsl_style_sheets));
  dictionary.SetValue(kFonts, ConvertResourceStatToV8(isolate, stats.fonts));
  dictionary.SetValue(kOther, ConvertResourceStatToV8(isolate, stats.other));
  return dictionary.GetHandle();
}

}  // namespace vireo
