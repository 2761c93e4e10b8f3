#ifndef PLATFORM_NETWORK_NET_URL_REQUEST_REDIRECT_UTIL_H_
#define PLATFORM_NETWORK_NET_URL_REQUEST_REDIRECT_UTIL_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/network/net/http/http_request_headers.h"
#include "platform/network/public/mojom/url_loader.h"
#include "platform/network/url/gurl.h"

namespace net {

// The engine's referrer policies.
enum ReferrerPolicy : int32_t {
  CLEAR_ON_TRANSITION_FROM_SECURE_TO_INSECURE = 0,
  REDUCE_GRANULARITY_ON_TRANSITION_CROSS_ORIGIN = 1,
  ORIGIN_ONLY_ON_TRANSITION_CROSS_ORIGIN = 2,
  NEVER_CLEAR = 3,
  ORIGIN = 4,
  CLEAR_ON_TRANSITION_CROSS_ORIGIN = 5,
  ORIGIN_CLEAR_ON_TRANSITION_FROM_SECURE_TO_INSECURE = 6,
  NO_REFERRER = 7,
};

// The status codes that redirect (with a Location).
bool IsRedirectResponseCode(int status_code);

// What a redirect response makes of a request: 303 turns every method but
// HEAD into GET, 301 and 302 turn POST into GET, 307 and 308 keep it; the
// new URL is `location` read against the old one and keeps the old
// fragment when it has none; the referrer follows `referrer_policy`.
RedirectInfo ComputeRedirectInfo(const std::string& original_method,
                                 const GURL& original_url,
                                 const GURL& original_site_for_cookies,
                                 const std::string& original_referrer,
                                 int32_t referrer_policy,
                                 int http_status_code,
                                 std::string_view location);

class RedirectUtil {
 public:
  // The request headers after a redirect: `removed` go; a new method
  // drops the body and the headers that describe it; a new origin loses
  // the credentials; then `modified` are set. `*should_clear_upload` says
  // whether the body goes.
  static void UpdateHttpRequest(
      const GURL& original_url,
      const std::string& original_method,
      const RedirectInfo& redirect_info,
      const std::optional<std::vector<std::string>>& removed_headers,
      const std::optional<HttpRequestHeaders>& modified_headers,
      HttpRequestHeaders* request_headers,
      bool* should_clear_upload);
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_URL_REQUEST_REDIRECT_UTIL_H_
