#ifndef PLATFORM_NETWORK_NET_COOKIES_COOKIE_CHANGE_INFO_H_
#define PLATFORM_NETWORK_NET_COOKIES_COOKIE_CHANGE_INFO_H_

#include <cstdint>
#include <string>

#include "platform/network/net/cookies/canonical_cookie.h"

namespace net {

// Why a cookie changed: 0 inserted; the others remove it (explicitly,
// unknown deletion, overwritten, expired, evicted, expired on overwrite).
enum class CookieChangeCause : int32_t {
  INSERTED = 0,
  EXPLICIT = 1,
  UNKNOWN_DELETION = 2,
  OVERWRITE = 3,
  EXPIRED = 4,
  EVICTED = 5,
  EXPIRED_OVERWRITE = 6,
};
inline constexpr uint32_t kCookieChangeCauseCount = 7;

// One change of the cookie store.
struct CookieChangeInfo {
  CanonicalCookie cookie;
  CookieChangeCause cause = CookieChangeCause::INSERTED;

  friend bool operator==(const CookieChangeInfo&,
                         const CookieChangeInfo&) = default;
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_COOKIES_COOKIE_CHANGE_INFO_H_
