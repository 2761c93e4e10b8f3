#ifndef PLATFORM_NETWORK_SERVICES_CORS_PREFLIGHT_CACHE_H_
#define PLATFORM_NETWORK_SERVICES_CORS_PREFLIGHT_CACHE_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/base/time/time.h"
#include "platform/network/net/http/http_request_headers.h"
#include "platform/network/services/cors/preflight_result.h"
#include "platform/network/url/gurl.h"

namespace network::cors {

// The preflight answers of one network context, by the origin that asked
// and the URL asked about, each until its max-age ends. Answers to an
// opaque origin ("null") are never kept: all such origins share the text.
class PreflightCache {
 public:
  // The most answers kept; past it the one ending first goes.
  static constexpr size_t kMaxEntries = 1024;

  PreflightCache();
  PreflightCache(const PreflightCache&) = delete;
  PreflightCache& operator=(const PreflightCache&) = delete;
  ~PreflightCache();

  // Replaces what was kept for `origin` and `url`.
  void AppendEntry(const std::string& origin,
                   const GURL& url,
                   std::unique_ptr<PreflightResult> result,
                   base::TimeTicks now);
  // Whether a kept answer lets this request go without a preflight; an
  // answer found expired is dropped.
  bool CheckIfRequestCanSkipPreflight(const std::string& origin,
                                      const GURL& url,
                                      int32_t credentials_mode,
                                      const std::string& method,
                                      const net::HttpRequestHeaders& headers,
                                      base::TimeTicks now);
  size_t size() const { return entries_.size(); }

 private:
  using Key = std::pair<std::string, std::string>;
  std::map<Key, std::unique_ptr<PreflightResult>> entries_;
};

}  // namespace network::cors

#endif  // PLATFORM_NETWORK_SERVICES_CORS_PREFLIGHT_CACHE_H_
