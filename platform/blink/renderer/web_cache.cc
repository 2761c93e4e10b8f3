/*
 * Keeps a process-wide table of the resources recorded, by URL, and adds it up per kind afresh
 * whenever the stats are asked for.
 */
#include "platform/blink/public/platform/web_cache.h"

#include <map>
#include <string>

#include "platform/base/no_destructor.h"

namespace blink {
namespace {

struct Entry {
  WebCache::Kind kind = WebCache::Kind::kOther;
  uint64_t size = 0;
  uint64_t decoded_size = 0;
};

std::map<std::string, Entry>& Entries() {
  static base::NoDestructor<std::map<std::string, Entry>> entries;
  return *entries;
}

WebCacheResourceTypeStat* StatOf(WebCacheResourceTypeStats* stats,
                                 WebCache::Kind kind) {
  switch (kind) {
    case WebCache::Kind::kImage:
      return &stats->images;
    case WebCache::Kind::kStyleSheet:
      return &stats->css_style_sheets;
    case WebCache::Kind::kScript:
      return &stats->scripts;
    case WebCache::Kind::kFont:
      return &stats->fonts;
    case WebCache::Kind::kOther:
      break;
  }
  // kOther breaks out to here. The switch has no default, so the compiler can warn of a Kind left
  // out.
  return &stats->other;
}

}  // namespace

// static
void WebCache::Record(Kind kind,
                      const std::string& url,
                      uint64_t size,
                      uint64_t decoded_size) {
  // A URL recorded again replaces its entry: a resource of 10 bytes recorded later as 30 counts
  // once, with 30.
  Entries()[url] = {kind, size, decoded_size};
}

// static
void WebCache::GetResourceTypeStats(WebCacheResourceTypeStats* stats) {
  *stats = WebCacheResourceTypeStats();
  for (const auto& [url, entry] : Entries()) {
    WebCacheResourceTypeStat* stat = StatOf(stats, entry.kind);
    ++stat->count;
    stat->size += entry.size;
    stat->decoded_size += entry.decoded_size;
  }
}

// static
void WebCache::Clear() {
  Entries().clear();
}

}  // namespace blink
