#ifndef PLATFORM_NETWORK_SERVICES_CORS_PREFLIGHT_RESULT_H_
#define PLATFORM_NETWORK_SERVICES_CORS_PREFLIGHT_RESULT_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/base/time/time.h"
#include "platform/network/net/http/http_request_headers.h"
#include "platform/network/public/mojom/cors.h"

namespace net {
class HttpResponseHeaders;
}  // namespace net

namespace network::cors {

// What a preflight's answer allows: methods, header names, and until when
// it stands. Kept by the preflight cache.
class PreflightResult {
 public:
  // Without Access-Control-Max-Age an answer stands this long.
  static constexpr base::TimeDelta kDefaultMaxAge = base::Seconds(5);
  // However long a server asks, no answer stands longer.
  static constexpr base::TimeDelta kMaxMaxAge = base::Hours(2);

  // The answer of a preflight sent with `credentials_mode`, read at `now`;
  // null with `error` set when its lists do not parse.
  static std::unique_ptr<PreflightResult> Create(
      int32_t credentials_mode,
      const net::HttpResponseHeaders& headers,
      base::TimeTicks now,
      std::optional<mojom::CorsErrorStatus>* error);

  PreflightResult(const PreflightResult&) = delete;
  PreflightResult& operator=(const PreflightResult&) = delete;
  ~PreflightResult();

  // None when `method` may go.
  std::optional<mojom::CorsErrorStatus> EnsureAllowedCrossOriginMethod(
      const std::string& method) const;
  // None when every name of `headers` that needs a preflight may go.
  std::optional<mojom::CorsErrorStatus> EnsureAllowedCrossOriginHeaders(
      const net::HttpRequestHeaders& headers) const;
  // Whether a request like this one may skip its preflight at `now`: the
  // answer still stands, covers its credentials, its method and headers.
  bool EnsureAllowedRequest(int32_t credentials_mode,
                            const std::string& method,
                            const net::HttpRequestHeaders& headers,
                            base::TimeTicks now) const;

  bool IsExpired(base::TimeTicks now) const { return now >= expiry_; }
  base::TimeTicks expiry() const { return expiry_; }

 private:
  PreflightResult(int32_t credentials_mode, base::TimeTicks expiry);

  // Whether the preflight went with credentials: only then does the answer
  // serve requests that send them, and only then is "*" no wildcard.
  const bool credentials_;
  const base::TimeTicks expiry_;
  std::set<std::string> methods_;
  // Lower-cased.
  std::set<std::string> headers_;
};

}  // namespace network::cors

#endif  // PLATFORM_NETWORK_SERVICES_CORS_PREFLIGHT_RESULT_H_
