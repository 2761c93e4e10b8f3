#include "platform/network/net/url_request/redirect_util.h"

namespace net {

// static
void RedirectUtil::UpdateHttpRequest(
    const GURL& original_url,
    const std::string& original_method,
    const RedirectInfo& redirect_info,
    const std::optional<std::vector<std::string>>& removed_headers,
    const std::optional<HttpRequestHeaders>& modified_headers,
    HttpRequestHeaders* request_headers,
    bool* should_clear_upload) {
  *should_clear_upload = false;
  if (removed_headers) {
    for (const std::string& name : *removed_headers) {
      request_headers->RemoveHeader(name);
    }
  }
  if (redirect_info.new_method != original_method) {
    // The body and what describes it go with the old method.
    request_headers->RemoveHeader("Content-Type");
    request_headers->RemoveHeader("Content-Length");
    request_headers->RemoveHeader("Content-Encoding");
    request_headers->RemoveHeader("Content-Language");
    request_headers->RemoveHeader("Content-Location");
    *should_clear_upload = true;
  }
  if (original_url.scheme() != redirect_info.new_url.scheme() ||
      original_url.host() != redirect_info.new_url.host() ||
      original_url.port() != redirect_info.new_url.port()) {
    request_headers->RemoveHeader("Authorization");
  }
  if (modified_headers) {
    request_headers->MergeFrom(*modified_headers);
  }
}

}  // namespace net
