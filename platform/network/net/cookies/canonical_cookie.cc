/*
 * Builds cookies from a Set-Cookie line or from separate parts, and answers whether a cookie is
 * well formed, equals another or fits a request. Both factories reset the status, then return null
 * at the first failed check with a reason added. They share the helpers for domain, default path,
 * name prefixes and lifetime cap, so both routes store the same form. A leading dot in the stored
 * domain is what separates a domain cookie from a host-only one, and the prefix and matching rules
 * depend on it.
 */
#include "platform/network/net/cookies/canonical_cookie.h"

#include <cctype>
#include <utility>
#include <vector>

#include "platform/network/net/base/ip_address.h"
#include "platform/network/net/cookies/cookie_util.h"
#include "platform/network/url/gurl.h"

namespace net {
namespace {

using Reason = CookieInclusionStatus::ExclusionReason;

bool IsWhitespace(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsWhitespace(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsWhitespace(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes from 0x80 up are where char is signed.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return lower;
}

// Only `text` is lowered, so `prefix` must be given in lower case or nothing matches.
bool StartsWithInsensitive(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         Lower(text.substr(0, prefix.size())) == prefix;
}

// Control characters other than tab.
bool HasControlCharacter(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass, so UTF-8 text is accepted; compared as signed chars they would be
    // negative and fall under 0x20.
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
      return true;
    }
  }
  return false;
}

bool IsCookieableScheme(const GURL& url) {
  return url.SchemeIs("http") || url.SchemeIs("https") || url.SchemeIs("ws") ||
         url.SchemeIs("wss");
}

bool HostIsAddress(const std::string& host) {
  IPAddress address;
  return !host.empty() &&
         (host.front() == '[' || address.AssignFromIPLiteral(host));
}

// The directory of the URL's path (RFC 6265, 5.1.4).
std::string DefaultPath(const GURL& url) {
  const std::string& path = url.path();
  if (path.empty() || path.front() != '/') {
    return "/";
  }
  const size_t last = path.rfind('/');
  // "/a/b" and "/a/" both give "/a", while "/a" has its last slash at 0 and gives "/".
  if (last == 0) {
    return "/";
  }
  return path.substr(0, last);
}

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      return false;
    }
  }
  return true;
}

// The cookie's domain from a Domain attribute (empty: none) and the URL,
// or false with the reason added.
bool ComputeDomain(const GURL& url,
                   std::string_view attribute,
                   std::string* domain,
                   CookieInclusionStatus* status) {
  const std::string& host = url.host();
  if (attribute.empty()) {
    *domain = host;
    // The comma expression adds the reason and then yields false, so an empty host fails with a
    // status set.
    return !host.empty() ||
           (status->AddExclusionReason(Reason::EXCLUDE_INVALID_DOMAIN), false);
  }
  if (!IsAscii(attribute)) {
    status->AddExclusionReason(Reason::EXCLUDE_DOMAIN_NON_ASCII);
    return false;
  }
  std::string wanted = Lower(attribute);
  if (wanted.front() == '.') {
    wanted.erase(0, 1);
  }
  if (wanted.empty()) {
    status->AddExclusionReason(Reason::EXCLUDE_INVALID_DOMAIN);
    return false;
  }
  if (HostIsAddress(host)) {
    // An address only names itself.
    if (wanted != host) {
      status->AddExclusionReason(Reason::EXCLUDE_INVALID_DOMAIN);
      return false;
    }
    *domain = host;
    return true;
  }
  if (host != wanted && !host.ends_with("." + wanted)) {
    status->AddExclusionReason(Reason::EXCLUDE_INVALID_DOMAIN);
    return false;
  }
  if (cookie_util::IsPublicSuffix(wanted)) {
    // A suffix may only name the host itself, as a host-only cookie.
    if (wanted != host) {
      status->AddExclusionReason(Reason::EXCLUDE_INVALID_DOMAIN);
      return false;
    }
    *domain = host;
    return true;
  }
  *domain = "." + wanted;
  return true;
}

// The prefixes' rules on a cookie about to be made.
bool PrefixAllows(std::string_view name,
                  bool secure,
                  bool secure_url,
                  bool host_only,
                  std::string_view path) {
  if (StartsWithInsensitive(name, "__secure-")) {
    return secure && secure_url;
  }
  if (StartsWithInsensitive(name, "__host-")) {
    return secure && secure_url && host_only && path == "/";
  }
  return true;
}

// A null expiry marks a session cookie and stays null. Only times past the cap are changed, so one
// already in the past still expires the cookie. A Max-Age of 50000000 seconds, about 578 days, is
// cut to 400 days after creation.
base::Time CapExpiry(base::Time creation, base::Time expiry) {
  if (expiry.is_null()) {
    return expiry;
  }
  const base::Time cap = creation + base::Days(kMaxCookieLifetimeDays);
  return expiry > cap ? cap : expiry;
}

}  // namespace

CanonicalCookie::CanonicalCookie() = default;
CanonicalCookie::CanonicalCookie(const CanonicalCookie&) = default;
CanonicalCookie& CanonicalCookie::operator=(const CanonicalCookie&) = default;
CanonicalCookie::CanonicalCookie(CanonicalCookie&&) = default;
CanonicalCookie& CanonicalCookie::operator=(CanonicalCookie&&) = default;
CanonicalCookie::~CanonicalCookie() = default;

// static
std::unique_ptr<CanonicalCookie> CanonicalCookie::Create(
    const GURL& url,
    std::string_view line,
    base::Time now,
    const std::optional<std::string>& partition_key,
    CookieInclusionStatus* status) {
  *status = CookieInclusionStatus();
  if (!url.is_valid()) {
    status->AddExclusionReason(Reason::EXCLUDE_INVALID_DOMAIN);
    return nullptr;
  }
  if (!IsCookieableScheme(url)) {
    status->AddExclusionReason(Reason::EXCLUDE_NONCOOKIEABLE_SCHEME);
    return nullptr;
  }
  // A line ends at its first CR, LF or NUL.
  const size_t stop = line.find_first_of(std::string_view("\r\n\0", 3));
  if (stop != std::string_view::npos) {
    line = line.substr(0, stop);
  }
  // This runs after the cut, so text behind a line end cannot cause a refusal, but a control
  // character within an attribute still rejects the whole cookie.
  if (HasControlCharacter(line)) {
    status->AddExclusionReason(Reason::EXCLUDE_DISALLOWED_CHARACTER);
    return nullptr;
  }
  const size_t semicolon = line.find(';');
  const std::string_view pair = line.substr(0, semicolon);
  std::string_view name;
  std::string_view value;
  const size_t equals = pair.find('=');
  // Without an equals sign the text is a value with an empty name, the same result as "=text".
  // Otherwise the first sign splits, so "a=b=c" gives the name "a" and the value "b=c".
  if (equals == std::string_view::npos) {
    value = Trim(pair);
  } else {
    name = Trim(pair.substr(0, equals));
    value = Trim(pair.substr(equals + 1));
  }
  if (name.empty() && value.empty()) {
    status->AddExclusionReason(Reason::EXCLUDE_NO_COOKIE_CONTENT);
    return nullptr;
  }
  // Sizes are taken after trimming, so outer blanks do not count, and a total of exactly the limit
  // is accepted.
  if (name.size() + value.size() > kMaxCookieNamePlusValueSize) {
    status->AddExclusionReason(
        Reason::EXCLUDE_NAME_VALUE_PAIR_EXCEEDS_MAX_SIZE);
    return nullptr;
  }

  std::optional<base::Time> expires;
  std::optional<int64_t> max_age;
  std::string domain_attribute;
  std::string path_attribute;
  bool secure = false;
  bool http_only = false;
  bool partitioned = false;
  CookieSameSite same_site = CookieSameSite::UNSPECIFIED;
  CookiePriority priority = CookiePriority::MEDIUM;
  std::string_view rest = semicolon == std::string_view::npos
                              ? std::string_view()
                              : line.substr(semicolon + 1);
  // Attributes are read in order and a later valid one replaces an earlier one; unknown keys are
  // ignored. The flags secure, httponly and partitioned count by their presence, whatever value
  // follows them.
  while (!rest.empty()) {
    const size_t next = rest.find(';');
    const std::string_view av = rest.substr(0, next);
    rest = next == std::string_view::npos ? std::string_view()
                                          : rest.substr(next + 1);
    const size_t av_equals = av.find('=');
    const std::string key = Lower(Trim(av.substr(0, av_equals)));
    const std::string_view av_value = av_equals == std::string_view::npos
                                          ? std::string_view()
                                          : Trim(av.substr(av_equals + 1));
    // An oversized value drops just this attribute, and the cookie is still made without an
    // exclusion reason.
    if (av_value.size() > kMaxCookieAttributeValueSize) {
      continue;
    }
    if (key == "expires") {
      if (std::optional<base::Time> time =
              cookie_util::ParseCookieExpirationTime(av_value)) {
        expires = time;
      }
    } else if (key == "max-age") {
      std::string_view digits = av_value;
      const bool negative = !digits.empty() && digits.front() == '-';
      if (negative) {
        digits.remove_prefix(1);
      }
      // An empty value, a lone "-", "+5" or "1.5" is ignored here, leaving an earlier valid
      // Max-Age in force.
      if (digits.empty() ||
          digits.find_first_not_of("0123456789") != std::string_view::npos) {
        continue;
      }
      // Too many digits is as good as forever.
      int64_t seconds = 0;
      for (char c : digits) {
        // Testing before the multiplication prevents overflow: a value of at most 2^50, times ten
        // plus nine, is about 1.1e16 and fits in 64 bits.
        if (seconds > (int64_t{1} << 50)) {
          break;
        }
        seconds = seconds * 10 + (c - '0');
      }
      max_age = negative ? -seconds : seconds;
    } else if (key == "domain") {
      // An empty Domain leaves an earlier one standing, unlike Path below, where an empty or
      // relative value clears the earlier one and brings back the default path.
      if (!av_value.empty()) {
        domain_attribute = std::string(av_value);
      }
    } else if (key == "path") {
      path_attribute = !av_value.empty() && av_value.front() == '/'
                           ? std::string(av_value)
                           : std::string();
    } else if (key == "secure") {
      secure = true;
    } else if (key == "httponly") {
      http_only = true;
    } else if (key == "partitioned") {
      partitioned = true;
    } else if (key == "samesite") {
      const std::string mode = Lower(av_value);
      // An unknown mode resets the field, so "SameSite=Lax; SameSite=other" ends as UNSPECIFIED.
      same_site = mode == "none"     ? CookieSameSite::NO_RESTRICTION
                  : mode == "lax"    ? CookieSameSite::LAX_MODE
                  : mode == "strict" ? CookieSameSite::STRICT_MODE
                                     : CookieSameSite::UNSPECIFIED;
    } else if (key == "priority") {
      const std::string level = Lower(av_value);
      priority = level == "low"    ? CookiePriority::LOW
                 : level == "high" ? CookiePriority::HIGH
                                   : CookiePriority::MEDIUM;
    }
  }

  auto cookie = std::make_unique<CanonicalCookie>();
  // The domain must be set before the prefix check, because IsHostCookie reads it and takes an
  // empty domain for host-only.
  if (!ComputeDomain(url, domain_attribute, &cookie->domain, status)) {
    return nullptr;
  }
  const bool secure_url = cookie_util::IsSecureCookieUrl(url);
  if (secure && !secure_url) {
    status->AddExclusionReason(Reason::EXCLUDE_SECURE_ONLY);
    return nullptr;
  }
  cookie->name = std::string(name);
  cookie->value = std::string(value);
  cookie->path = path_attribute.empty() ? DefaultPath(url) : path_attribute;
  if (!PrefixAllows(cookie->name, secure, secure_url, cookie->IsHostCookie(),
                    cookie->path)) {
    status->AddExclusionReason(Reason::EXCLUDE_INVALID_PREFIX);
    return nullptr;
  }
  // The caller's key is used only when the line says Partitioned. With no key given, the cookie is
  // partitioned under the site of its own URL.
  if (partitioned) {
    if (!secure) {
      status->AddExclusionReason(Reason::EXCLUDE_INVALID_PARTITIONED);
      return nullptr;
    }
    cookie->partition_key =
        partition_key ? *partition_key : cookie_util::SiteOf(url);
  }
  cookie->creation = now;
  cookie->last_access = now;
  // Max-Age wins over Expires in whichever order they came. Zero or less becomes the earliest time
  // and not null, since null would turn a deletion into a session cookie.
  if (max_age) {
    cookie->expiry =
        *max_age <= 0 ? base::Time::Min() : now + base::Seconds(*max_age);
  } else if (expires) {
    // A date before the epoch of times still expires the cookie.
    cookie->expiry = expires->is_null() ? base::Time::Min() : *expires;
  }
  cookie->expiry = CapExpiry(now, cookie->expiry);
  cookie->secure = secure;
  cookie->http_only = http_only;
  cookie->same_site = same_site;
  cookie->priority = priority;
  return cookie;
}

// static
std::unique_ptr<CanonicalCookie> CanonicalCookie::CreateSanitizedCookie(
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
    CookieInclusionStatus* status) {
  *status = CookieInclusionStatus();
  if (!url.is_valid()) {
    status->AddExclusionReason(Reason::EXCLUDE_INVALID_DOMAIN);
    return nullptr;
  }
  if (!IsCookieableScheme(url)) {
    status->AddExclusionReason(Reason::EXCLUDE_NONCOOKIEABLE_SCHEME);
    return nullptr;
  }
  // Outer blanks are refused here, not trimmed, and line ends are refused, not cut off, so the
  // stored text is exactly what the caller passed. An equals sign is allowed in the value but not
  // in the name, where it would move the split between them.
  if (HasControlCharacter(name) || HasControlCharacter(value) ||
      name.find_first_of(";=") != std::string::npos ||
      value.find(';') != std::string::npos ||
      Trim(name).size() != name.size() || Trim(value).size() != value.size()) {
    status->AddExclusionReason(Reason::EXCLUDE_DISALLOWED_CHARACTER);
    return nullptr;
  }
  if (name.empty() && value.empty()) {
    status->AddExclusionReason(Reason::EXCLUDE_NO_COOKIE_CONTENT);
    return nullptr;
  }
  if (name.size() + value.size() > kMaxCookieNamePlusValueSize) {
    status->AddExclusionReason(
        Reason::EXCLUDE_NAME_VALUE_PAIR_EXCEEDS_MAX_SIZE);
    return nullptr;
  }
  // An empty path asks for the default, but a malformed one fails the call, where a Set-Cookie
  // line would fall back to the default.
  if (!path.empty() && (path.front() != '/' || HasControlCharacter(path) ||
                        path.find(';') != std::string::npos)) {
    status->AddExclusionReason(Reason::EXCLUDE_FAILURE_TO_STORE);
    return nullptr;
  }
  auto cookie = std::make_unique<CanonicalCookie>();
  if (!ComputeDomain(url, domain, &cookie->domain, status)) {
    return nullptr;
  }
  const bool secure_url = cookie_util::IsSecureCookieUrl(url);
  if (secure && !secure_url) {
    status->AddExclusionReason(Reason::EXCLUDE_SECURE_ONLY);
    return nullptr;
  }
  cookie->name = name;
  cookie->value = value;
  cookie->path = path.empty() ? DefaultPath(url) : path;
  if (!PrefixAllows(name, secure, secure_url, cookie->IsHostCookie(),
                    cookie->path)) {
    status->AddExclusionReason(Reason::EXCLUDE_INVALID_PREFIX);
    return nullptr;
  }
  // Here the key itself marks the cookie as partitioned, and no site is derived from the URL when
  // it is absent.
  if (partition_key && !secure) {
    status->AddExclusionReason(Reason::EXCLUDE_INVALID_PARTITIONED);
    return nullptr;
  }
  cookie->partition_key = partition_key;
  // Creation is settled first because both last access and the lifetime cap are counted from it: a
  // cookie created 100 days ago can last at most 300 more.
  cookie->creation = creation.is_null() ? base::Time::Now() : creation;
  cookie->last_access = last_access.is_null() ? cookie->creation : last_access;
  cookie->expiry = CapExpiry(cookie->creation, expiry);
  cookie->secure = secure;
  cookie->http_only = http_only;
  cookie->same_site = same_site;
  cookie->priority = priority;
  return cookie;
}

// Rechecks a cookie from its fields alone. With no URL at hand it cannot test the scheme or
// whether the host may set this domain, and the size and lifetime limits are left to the
// factories.
bool CanonicalCookie::IsCanonical() const {
  if (creation.is_null() || domain.empty() || path.empty() ||
      path.front() != '/') {
    return false;
  }
  if (name.empty() && value.empty()) {
    return false;
  }
  if (HasControlCharacter(name) || HasControlCharacter(value) ||
      name.find_first_of(";=") != std::string::npos ||
      value.find(';') != std::string::npos) {
    return false;
  }
  if (domain == "." || Lower(domain) != domain) {
    return false;
  }
  if (StartsWithInsensitive(name, "__secure-") && !secure) {
    return false;
  }
  if (StartsWithInsensitive(name, "__host-") &&
      (!secure || !IsHostCookie() || path != "/")) {
    return false;
  }
  if (partition_key && !secure) {
    return false;
  }
  return true;
}

// Value, times and flags play no part. The dot does: "example.test" and ".example.test" are
// different cookies and neither replaces the other.
bool CanonicalCookie::IsEquivalent(const CanonicalCookie& other) const {
  return name == other.name && domain == other.domain && path == other.path &&
         partition_key == other.partition_key;
}

bool CanonicalCookie::IsDomainMatch(std::string_view host) const {
  if (IsHostCookie()) {
    return host == domain;
  }
  return host == std::string_view(domain).substr(1) ||
         (host.size() > domain.size() && host.ends_with(domain));
}

bool CanonicalCookie::IsOnPath(std::string_view url_path) const {
  if (url_path.empty()) {
    url_path = "/";
  }
  if (!url_path.starts_with(path)) {
    return false;
  }
  // The path "/a" covers "/a" and "/a/b" but not "/ab"; "/a/" covers "/a/b" through its own final
  // slash. The size test comes first so that the index below stays inside `url_path`. The cookie's
  // path must not be empty, since back() reads it.
  return url_path.size() == path.size() || path.back() == '/' ||
         url_path[path.size()] == '/';
}

}  // namespace net
