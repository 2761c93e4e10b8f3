/*
 * Classifies URLs and schemes by combining short built-in lists with the schemes registered in the
 * url library. The secure context test builds on the serialized origin, so an opaque origin is
 * rejected before any secure list is consulted.
 */
#include "platform/blink/renderer/security_origin.h"

#include <algorithm>

#include "platform/network/public/cpp/secure_origin_allowlist.h"
#include "platform/network/url/origin.h"
#include "platform/network/url/url_util.h"

namespace blink {
namespace {

constexpr const char* kBuiltInStandardSchemes[] = {"http", "https", "ws",
                                                   "wss",  "ftp",   "file"};
constexpr const char* kBuiltInSecureSchemes[] = {"https", "wss", "file"};

bool IsStandardScheme(std::string_view scheme) {
  for (const char* standard : kBuiltInStandardSchemes) {
    if (scheme == standard) {
      return true;
    }
  }
  // The registry is read on each call, so nothing here caches the embedder's schemes.
  for (const auto& [name, unused] : url::GetStandardSchemes()) {
    if (scheme == name) {
      return true;
    }
  }
  return false;
}

bool Contains(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

std::string SerializedOriginOf(const GURL& url) {
  if (!url.is_valid() || !IsStandardScheme(url.scheme())) {
    return "null";
  }
  return url::Origin::Create(url).Serialize();
}

bool IsSecureContextUrl(const GURL& url) {
  if (SerializedOriginOf(url) == "null") {
    return false;
  }
  for (const char* secure : kBuiltInSecureSchemes) {
    if (url.SchemeIs(secure)) {
      return true;
    }
  }
  if (Contains(url::GetSecureSchemes(), url.scheme())) {
    return true;
  }
  // Origins the browser handed this process as secure.
  if (network::IsOriginAllowlistedAsSecure(url)) {
    return true;
  }
  const std::string& host = url.host();
  return host == "localhost" || host == "[::1]" || host.starts_with("127.");
}

bool SchemeAllowsFetch(std::string_view scheme) {
  // Being standard is not enough: ws and file fail here unless they are registered CORS-enabled.
  return scheme == "http" || scheme == "https" || scheme == "data" ||
         Contains(url::GetCorsEnabledSchemes(), scheme);
}

}  // namespace blink
