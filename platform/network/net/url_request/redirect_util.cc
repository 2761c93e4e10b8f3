/*
 * Works out what a redirect response turns a request into, then edits the request's headers to
 * match. ComputeRedirectInfo produces the new method, URL and referrer; UpdateHttpRequest takes
 * such a result with the original URL and method, and compares old with new to decide which
 * headers go and whether the body does.
 */
#include "platform/network/net/url_request/redirect_util.h"

#include "platform/network/net/url_request/referrer_policy.h"

namespace net {
namespace {

std::string RedirectReferrer(const std::string& referrer_spec,
                             int32_t policy,
                             const GURL& new_url) {
  // The policy arrives as a plain integer, so it is range-checked before the cast; a value outside
  // 0 to 7 sends no referrer.
  if (policy < CLEAR_ON_TRANSITION_FROM_SECURE_TO_INSECURE ||
      policy > NO_REFERRER) {
    return std::string();
  }
  const GURL referrer = ReferrerForPolicy(
      GURL(referrer_spec), static_cast<ReferrerPolicy>(policy), new_url);
  return referrer.is_valid() ? referrer.spec() : std::string();
}

}  // namespace

bool IsRedirectResponseCode(int status_code) {
  return status_code == 301 || status_code == 302 || status_code == 303 ||
         status_code == 307 || status_code == 308;
}

RedirectInfo ComputeRedirectInfo(const std::string& original_method,
                                 const GURL& original_url,
                                 const GURL& original_site_for_cookies,
                                 const std::string& original_referrer,
                                 int32_t referrer_policy,
                                 int http_status_code,
                                 std::string_view location) {
  RedirectInfo info;
  info.status_code = http_status_code;
  info.new_method = original_method;
  // For example, PUT with 303 becomes GET, while PUT with 302 stays PUT and HEAD stays HEAD
  // throughout.
  if ((http_status_code == 303 && original_method != "HEAD") ||
      ((http_status_code == 301 || http_status_code == 302) &&
       original_method == "POST")) {
    info.new_method = "GET";
  }
  GURL new_url = original_url.Resolve(location);
  // A request for /x#top redirected to /y goes to /y#top, while /y#end keeps its own fragment. A
  // location that does not resolve leaves `new_url` invalid, with no other sign of failure.
  if (new_url.is_valid() && !new_url.has_ref() && original_url.has_ref()) {
    new_url = GURL(new_url.spec() + "#" + original_url.ref());
  }
  info.new_url = new_url;
  info.new_site_for_cookies = original_site_for_cookies;
  info.new_referrer_policy = referrer_policy;
  info.new_referrer =
      RedirectReferrer(original_referrer, referrer_policy, new_url);
  return info;
}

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
  // Removals come first and the merge last, so a header named in both ends up with its modified
  // value.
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
  // A change in scheme, host or port is a change of origin, and Authorization was meant for the
  // old one.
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
