#ifndef PLATFORM_BLINK_PUBLIC_PLATFORM_WEB_CACHE_H_
#define PLATFORM_BLINK_PUBLIC_PLATFORM_WEB_CACHE_H_

#include <cstdint>
#include <string>

namespace blink {

// What a renderer's memory cache holds, by kind of resource.
struct WebCacheResourceTypeStat {
  uint64_t count = 0;
  uint64_t size = 0;
  uint64_t decoded_size = 0;
};

struct WebCacheResourceTypeStats {
  WebCacheResourceTypeStat images;
  WebCacheResourceTypeStat css_style_sheets;
  WebCacheResourceTypeStat scripts;
  WebCacheResourceTypeStat xsl_style_sheets;
  WebCacheResourceTypeStat fonts;
  WebCacheResourceTypeStat other;
};

// The renderer's memory cache: the resources its frames' documents
// loaded, one entry per URL (a later load of a URL replaces its entry).
// Renderer main thread.
class WebCache {
 public:
  enum class Kind { kImage, kStyleSheet, kScript, kFont, kOther };

  // `size` bytes arrived for `url`; `decoded_size` is what decoding made
  // of them (0 when nothing was decoded).
  static void Record(Kind kind,
                     const std::string& url,
                     uint64_t size,
                     uint64_t decoded_size);
  static void GetResourceTypeStats(WebCacheResourceTypeStats* stats);
  // Forgets every entry.
  static void Clear();
};

}  // namespace blink

#endif  // PLATFORM_BLINK_PUBLIC_PLATFORM_WEB_CACHE_H_
