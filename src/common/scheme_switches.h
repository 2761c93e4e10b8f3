#ifndef SRC_COMMON_SCHEME_SWITCHES_H_
#define SRC_COMMON_SCHEME_SWITCHES_H_

#include <string_view>

// Switches that carry the browser's privileged scheme lists to a renderer
// or utility process, each a comma-separated list of scheme names.
namespace vireo::switches {

inline constexpr char kCorsSchemes[] = "cors-schemes";
inline constexpr char kBypassCspSchemes[] = "bypasscsp-schemes";
inline constexpr char kSecureSchemes[] = "secure-schemes";
inline constexpr char kServiceWorkerSchemes[] = "service-worker-schemes";
inline constexpr char kStandardSchemes[] = "standard-schemes";
inline constexpr char kStreamingSchemes[] = "streaming-schemes";
inline constexpr char kFetchSchemes[] = "fetch-schemes";
inline constexpr char kCodeCacheSchemes[] = "code-cache-schemes";
static_assert(std::string_view(kStreamingSchemes).size() == 17);
static_assert(std::string_view(kFetchSchemes).size() == 13);
static_assert(std::string_view(kCodeCacheSchemes).size() == 18);
static_assert(std::string_view(kCorsSchemes).size() == 12);
static_assert(std::string_view(kBypassCspSchemes).size() == 17);
static_assert(std::string_view(kSecureSchemes).size() == 14);
static_assert(std::string_view(kServiceWorkerSchemes).size() == 22);
static_assert(std::string_view(kStandardSchemes).size() == 16);

}  // namespace vireo::switches

#endif  // SRC_COMMON_SCHEME_SWITCHES_H_
