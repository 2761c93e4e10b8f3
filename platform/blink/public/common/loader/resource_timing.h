#ifndef PLATFORM_BLINK_PUBLIC_COMMON_LOADER_RESOURCE_TIMING_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_LOADER_RESOURCE_TIMING_H_

#include <optional>
#include <string>

namespace network {
class SimpleURLLoader;
}

namespace blink {

// What a resource entry tells of one load: times in milliseconds of the
// monotonic clock, detail (`allowed`) and status (0 unless readable) as
// the loading document's origin may see them.
struct ResourceTimingFacts {
  std::string url;
  double start = 0;
  double end = 0;
  double redirect_end = 0;  // 0 without redirects.
  double response_start = 0;
  bool allowed = false;
  double transfer = 0;
  double encoded = 0;
  double decoded = 0;
  std::string protocol;
  int status = 0;
};

// The facts of a load that ended with a response, for a document or
// worker of `origin` (serialized); nothing for a load the timeline leaves
// out. The browser's loads for a shared worker take the same rules.
std::optional<ResourceTimingFacts> ResourceTimingOf(
    const std::string& origin,
    const network::SimpleURLLoader& loader);

// The facts as text (a line each), for the process whose worker asked;
// nothing for text that is not such facts.
std::string ResourceTimingFactsToText(const ResourceTimingFacts& facts);
std::optional<ResourceTimingFacts> ResourceTimingFactsFromText(
    const std::string& text);

}  // namespace blink

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_LOADER_RESOURCE_TIMING_H_
