#ifndef PLATFORM_NETWORK_NET_COOKIES_COOKIE_OPTIONS_H_
#define PLATFORM_NETWORK_NET_COOKIES_COOKIE_OPTIONS_H_

#include <cstdint>

namespace net {

// How a store or read of cookies is made: which same-site cookies the
// context allows, whether httpOnly cookies take part, whether reading
// counts as an access.
struct CookieOptions {
  // From the weakest: a cross-site load; a cross-site top-level navigation
  // with a method that may change state; a cross-site top-level
  // navigation; a same-site load.
  enum class SameSiteContext : int32_t {
    CROSS_SITE = 0,
    SAME_SITE_LAX_METHOD_UNSAFE = 1,
    SAME_SITE_LAX = 2,
    SAME_SITE_STRICT = 3,
  };

  static CookieOptions MakeAllInclusive() {
    CookieOptions options;
    options.include_httponly = true;
    options.same_site_context = SameSiteContext::SAME_SITE_STRICT;
    options.update_access_time = false;
    return options;
  }

  bool include_httponly = false;
  SameSiteContext same_site_context = SameSiteContext::CROSS_SITE;
  bool update_access_time = true;
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_COOKIES_COOKIE_OPTIONS_H_
