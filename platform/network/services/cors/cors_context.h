#ifndef PLATFORM_NETWORK_SERVICES_CORS_CORS_CONTEXT_H_
#define PLATFORM_NETWORK_SERVICES_CORS_CORS_CONTEXT_H_

#include <utility>

#include "platform/base/memory/ref_counted.h"
#include "platform/network/public/cpp/cors/origin_access_list.h"
#include "platform/network/services/cors/preflight_cache.h"

namespace network::cors {

// What the CORS loads of one network context share: its cross-origin
// access list, fixed when the context is made, and its preflight cache,
// the network thread's alone.
class CorsContext : public base::RefCountedThreadSafe<CorsContext> {
 public:
  explicit CorsContext(OriginAccessList origin_access_list)
      : origin_access_list_(std::move(origin_access_list)) {}
  CorsContext(const CorsContext&) = delete;
  CorsContext& operator=(const CorsContext&) = delete;

  const OriginAccessList& origin_access_list() const {
    return origin_access_list_;
  }
  PreflightCache* preflight_cache() { return &preflight_cache_; }

 private:
  friend class base::RefCountedThreadSafe<CorsContext>;
  ~CorsContext() = default;

  const OriginAccessList origin_access_list_;
  PreflightCache preflight_cache_;
};

}  // namespace network::cors

#endif  // PLATFORM_NETWORK_SERVICES_CORS_CORS_CONTEXT_H_
