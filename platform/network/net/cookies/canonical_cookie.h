#ifndef PLATFORM_NETWORK_NET_COOKIES_CANONICAL_COOKIE_H_
#define PLATFORM_NETWORK_NET_COOKIES_CANONICAL_COOKIE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/time/time.h"
#include "platform/network/net/cookies/cookie_inclusion_status.h"

class GURL;

namespace net {

enum class CookieSameSite : int32_t {
  UNSPECIFIED = -1,
  NO_RESTRICTION = 0,
  LAX_MODE = 1,
  STRICT_MODE = 2,
};

enum class CookiePriority : int32_t { LOW = 0, MEDIUM = 1, HIGH = 2 };

// The most bytes of name and value together, and of one attribute value.
inline constexpr size_t kMaxCookieNamePlusValueSize = 4096;
inline constexpr size_t kMaxCookieAttributeValueSize = 1024;
// The longest a cookie lives from its creation.
inline constexpr int64_t kMaxCookieLifetimeDays = 400;

// One cookie as the store keeps it. `domain` is the host for a host-only
// cookie, else a dot and the domain; `partition_key` is the top-frame site
// ("https://example.test") of a partitioned cookie.
struct CanonicalCookie {
  CanonicalCookie();
  CanonicalCookie(const CanonicalCookie&);
  CanonicalCookie& operator=(const CanonicalCookie&);
  CanonicalCookie(CanonicalCookie&&);
  CanonicalCookie& operator=(CanonicalCookie&&);
  ~CanonicalCookie();

  // The cookie of one Set-Cookie line received from `url` at `now`, or
  // null with the reasons in `status`. `partition_key` is the top-frame
  // site of the load, for a Partitioned cookie.
  static std::unique_ptr<CanonicalCookie> Create(
      const GURL& url,
      std::string_view line,
      base::Time now,
      const std::optional<std::string>& partition_key,
      CookieInclusionStatus* status);

  // A cookie made from its parts as a script gives them, checked as a
  // Set-Cookie line from `url` would be; null with the reasons in
  // `status`. Null times: now for creation and last access, none (a
  // session cookie) for expiry.
  static std::unique_ptr<CanonicalCookie> CreateSanitizedCookie(
      const GURL& url,
      const std::string& name,
      const std::string& value,
      const std::string& domain,
      const std::string& path,
      base::Time creation,
      base::Time expiry,
      base::Time last_access,
      bool secure,
      bool http_only,
      CookieSameSite same_site,
      CookiePriority priority,
      const std::optional<std::string>& partition_key,
      CookieInclusionStatus* status);

  // Whether the fields hold together as a stored cookie's must.
  bool IsCanonical() const;
  bool IsPersistent() const { return !expiry.is_null(); }
  bool IsHostCookie() const { return domain.empty() || domain[0] != '.'; }
  bool IsExpired(base::Time now) const {
    return !expiry.is_null() && now >= expiry;
  }
  // Same name, domain, path and partition: one replaces the other.
  bool IsEquivalent(const CanonicalCookie& other) const;
  // Whether a request to `host` may carry the cookie by its domain.
  bool IsDomainMatch(std::string_view host) const;
  // Whether a request to `url_path` may carry the cookie by its path.
  bool IsOnPath(std::string_view url_path) const;

  std::string name;
  std::string value;
  std::string domain;
  std::string path;
  base::Time creation;
  base::Time expiry;
  base::Time last_access;
  bool secure = false;
  bool http_only = false;
  CookieSameSite same_site = CookieSameSite::UNSPECIFIED;
  CookiePriority priority = CookiePriority::MEDIUM;
  std::optional<std::string> partition_key;

  friend bool operator==(const CanonicalCookie&,
                         const CanonicalCookie&) = default;
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_COOKIES_CANONICAL_COOKIE_H_
