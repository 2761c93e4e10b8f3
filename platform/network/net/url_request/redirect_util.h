#ifndef PLATFORM_NETWORK_NET_URL_REQUEST_REDIRECT_UTIL_H_
#define PLATFORM_NETWORK_NET_URL_REQUEST_REDIRECT_UTIL_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/network/net/http/http_request_headers.h"
#include "platform/network/public/mojom/url_loader.h"
#include "platform/network/url/gurl.h"

namespace net {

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
