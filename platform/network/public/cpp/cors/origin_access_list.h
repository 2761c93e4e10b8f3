#ifndef PLATFORM_NETWORK_PUBLIC_CPP_CORS_ORIGIN_ACCESS_LIST_H_
#define PLATFORM_NETWORK_PUBLIC_CPP_CORS_ORIGIN_ACCESS_LIST_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/network/url/gurl.h"
#include "platform/network/url/origin.h"

namespace network {

// Destinations a pattern covers: a scheme, a host (and its subdomains when
// asked) and a port, 0 for any.
struct CorsOriginPattern {
  std::string protocol;
  std::string domain;
  uint16_t port = 0;
  bool allow_subdomains = false;
};

// What one source origin may reach without CORS, and what it may not even
// then (a blocked destination wins over an allowed one).
struct CorsOriginAccessPatterns {
  url::Origin source_origin;
  std::vector<CorsOriginPattern> allow_patterns;
  std::vector<CorsOriginPattern> block_patterns;
};

namespace cors {

// The cross-origin access list of a network context: loads from a listed
// source origin to a destination its patterns allow go as same-origin
// ones, without preflight or checks.
class OriginAccessList {
 public:
  OriginAccessList();
  OriginAccessList(const OriginAccessList&);
  OriginAccessList& operator=(const OriginAccessList&);
  ~OriginAccessList();

  // Replaces what `source_origin` had; empty lists remove it. Opaque
  // origins are never listed.
  void SetForOrigin(const url::Origin& source_origin,
                    std::vector<CorsOriginPattern> allow_patterns,
                    std::vector<CorsOriginPattern> block_patterns);
  void Clear() { entries_.clear(); }

  bool IsAllowed(const url::Origin& source_origin,
                 const GURL& destination) const;

  // Every source's patterns, in the order of their origins' texts.
  std::vector<CorsOriginAccessPatterns> CreateCorsOriginAccessPatternsList()
      const;
  bool empty() const { return entries_.empty(); }

 private:
  struct Entry {
    url::Origin source_origin;
    std::vector<CorsOriginPattern> allow_patterns;
    std::vector<CorsOriginPattern> block_patterns;
  };
  // Keyed by the source origin's text.
  std::map<std::string, Entry> entries_;
};

}  // namespace cors
}  // namespace network

#endif  // PLATFORM_NETWORK_PUBLIC_CPP_CORS_ORIGIN_ACCESS_LIST_H_
