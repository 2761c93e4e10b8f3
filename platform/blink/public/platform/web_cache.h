#ifndef PLATFORM_BLINK_PUBLIC_PLATFORM_WEB_CACHE_H_
#define PLATFORM_BLINK_PUBLIC_PLATFORM_WEB_CACHE_H_

#include <cstdint>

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

}  // namespace blink

#endif  // PLATFORM_BLINK_PUBLIC_PLATFORM_WEB_CACHE_H_
