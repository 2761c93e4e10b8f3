#ifndef PLATFORM_NETWORK_NET_COOKIES_COOKIE_UTIL_H_
#define PLATFORM_NETWORK_NET_COOKIES_COOKIE_UTIL_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/time/time.h"
#include "platform/network/net/cookies/cookie_options.h"

class GURL;

namespace net::cookie_util {

// Whether a cookie of `domain` belongs to `host` for a filter: equal, or
// `domain` starts with a dot and is `host` with a dot, or ends `host`.
bool IsDomainMatch(std::string_view domain, std::string_view host);

// The registrable domain of `host` by the public suffix list; empty for a
// public suffix itself, an IP address or a name the list does not know
// as under a suffix.
std::string GetRegistrableDomain(std::string_view host);
bool IsPublicSuffix(std::string_view host);

// "scheme://registrable domain" (the host itself without one); empty for
// a URL with no host.
std::string SiteOf(const GURL& url);
// The site of a serialized origin ("https://a.example.test:8080").
std::string SiteOfOrigin(std::string_view origin);

// Whether `url` may see and set Secure cookies: https, wss, or a
// loopback host.
bool IsSecureCookieUrl(const GURL& url);

// A cookie-date (RFC 6265, 5.1.1); none when it does not parse.
std::optional<base::Time> ParseCookieExpirationTime(std::string_view text);

// What a load may read and write: its site for cookies (empty: none, a
// cross-site load), the origin that started it (empty: the browser), its
// method, and whether it is a top-level navigation.
CookieOptions::SameSiteContext ComputeSameSiteContext(
    const GURL& url,
    const GURL& site_for_cookies,
    std::string_view initiator,
    std::string_view method,
    bool is_top_level_navigation);

}  // namespace net::cookie_util

#endif  // PLATFORM_NETWORK_NET_COOKIES_COOKIE_UTIL_H_
