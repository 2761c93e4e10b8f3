/*
 * Answers the questions about hosts, sites, dates and request context that cookie rules depend on.
 * Site comparison goes from ComputeSameSiteContext through SiteOf to GetRegistrableDomain and the
 * libpsl suffix list, which is loaded on first use and then shared. An empty string from these
 * functions means there is no site or registrable domain, and callers must test for it. The date
 * parser stands apart: it splits the text into tokens and fills each field once.
 */
#include "platform/network/net/cookies/cookie_util.h"

#include <libpsl.h>
#include <time.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/network/net/base/ip_address.h"
#include "platform/network/url/gurl.h"
#include "platform/network/url/origin.h"

namespace net::cookie_util {
namespace {

// The newer of the library's own list and the system's.
const psl_ctx_t* Suffixes() {
  static const psl_ctx_t* const kSuffixes = [] {
    const psl_ctx_t* latest = psl_latest(nullptr);
    return latest ? latest : psl_builtin();
  }();
  return kSuffixes;
}

// Addresses must not reach the suffix list, which would take the last numbers of an IPv4 address
// for a domain. A bracketed host counts as a literal without being parsed.
bool IsIpLiteral(std::string_view host) {
  if (!host.empty() && host.front() == '[') {
    return true;
  }
  IPAddress address;
  return address.AssignFromIPLiteral(host);
}

bool IsDelimiter(unsigned char c) {
  // The colon, 0x3A, is left out so that 07:08:09 stays one token, while the hyphen is a delimiter
  // and 05-Mar-30 becomes three.
  return c == 0x09 || (c >= 0x20 && c <= 0x2F) || (c >= 0x3B && c <= 0x40) ||
         (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Leading digits of `token`, between `min` and `max` of them; -1 when
// there are too few or too many.
int LeadingNumber(std::string_view token, size_t min, size_t max) {
  size_t count = 0;
  while (count < token.size() && IsDigit(token[count])) {
    ++count;
  }
  if (count < min || count > max) {
    return -1;
  }
  return std::atoi(std::string(token.substr(0, count)).c_str());
}

// Checks form, not range: 99:99:99 is accepted here and refused at the end of
// ParseCookieExpirationTime. The outputs are written only on success.
bool ParseTimeToken(std::string_view token,
                    int* hour,
                    int* minute,
                    int* second) {
  int values[3];
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    const int value = LeadingNumber(token.substr(at), 1, 2);
    if (value < 0) {
      return false;
    }
    values[i] = value;
    while (at < token.size() && IsDigit(token[at])) {
      ++at;
    }
    if (i < 2) {
      if (at >= token.size() || token[at] != ':') {
        return false;
      }
      ++at;
    }
  }
  *hour = values[0];
  *minute = values[1];
  *second = values[2];
  return true;
}

}  // namespace

bool IsDomainMatch(std::string_view domain, std::string_view host) {
  if (domain == host) {
    return true;
  }
  if (domain.empty() || domain.front() != '.') {
    return false;
  }
  if (domain.substr(1) == host) {
    return true;
  }
  return host.size() > domain.size() && host.ends_with(domain);
}

std::string GetRegistrableDomain(std::string_view host) {
  if (host.empty() || IsIpLiteral(host)) {
    return std::string();
  }
  const std::string text(host);
  // Null when the host is itself a public suffix. The result may point into `text`, so it is
  // copied before `text` goes.
  const char* domain = psl_registrable_domain(Suffixes(), text.c_str());
  return domain ? std::string(domain) : std::string();
}

bool IsPublicSuffix(std::string_view host) {
  if (host.empty() || IsIpLiteral(host)) {
    return false;
  }
  const std::string text(host);
  return psl_is_public_suffix(Suffixes(), text.c_str()) != 0;
}

std::string SiteOf(const GURL& url) {
  if (!url.is_valid() || url.host().empty()) {
    return std::string();
  }
  std::string domain = GetRegistrableDomain(url.host());
  // The scheme is part of the site and the port is not, so http and https on one host are
  // different sites.
  return url.scheme() + "://" + (domain.empty() ? url.host() : domain);
}

std::string SiteOfOrigin(std::string_view origin) {
  if (origin.empty() || origin == "null") {
    return std::string();
  }
  return SiteOf(GURL(std::string(origin) + "/"));
}

bool IsSecureCookieUrl(const GURL& url) {
  if (url.SchemeIs("https") || url.SchemeIs("wss")) {
    return true;
  }
  const std::string& host = url.host();
  return host == "localhost" || host.ends_with(".localhost") ||
         host == "[::1]" || host.starts_with("127.");
}

std::optional<base::Time> ParseCookieExpirationTime(std::string_view text) {
  static constexpr const char* kMonths[] = {"jan", "feb", "mar", "apr",
                                            "may", "jun", "jul", "aug",
                                            "sep", "oct", "nov", "dec"};
  bool found_time = false;
  bool found_day = false;
  bool found_month = false;
  bool found_year = false;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int day = 0;
  int month = 0;
  int year = 0;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsDelimiter(text[at])) {
      ++at;
    }
    size_t end = at;
    while (end < text.size() && !IsDelimiter(text[end])) {
      ++end;
    }
    const std::string_view token = text.substr(at, end - at);
    at = end;
    if (token.empty()) {
      continue;
    }
    // The order of the tests matters: in 05-Mar-30 the 05 takes the day, so 30 is left for the
    // year. A token that fits no open field, such as a weekday or GMT, is skipped.
    if (!found_time && ParseTimeToken(token, &hour, &minute, &second)) {
      found_time = true;
      continue;
    }
    if (!found_day) {
      const int value = LeadingNumber(token, 1, 2);
      if (value >= 0) {
        found_day = true;
        day = value;
        continue;
      }
    }
    if (!found_month && token.size() >= 3) {
      std::string prefix(token.substr(0, 3));
      for (char& c : prefix) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      bool matched = false;
      for (int i = 0; i < 12; ++i) {
        if (prefix == kMonths[i]) {
          month = i + 1;
          matched = true;
          break;
        }
      }
      if (matched) {
        found_month = true;
        continue;
      }
    }
    if (!found_year) {
      const int value = LeadingNumber(token, 2, 4);
      if (value >= 0) {
        found_year = true;
        year = value;
        continue;
      }
    }
  }
  // 30 becomes 2030 and 95 becomes 1995. A missing year also lands here as 0 and is caught by
  // found_year below.
  if (year >= 70 && year <= 99) {
    year += 1900;
  } else if (year >= 0 && year <= 69) {
    year += 2000;
  }
  if (!found_time || !found_day || !found_month || !found_year || day < 1 ||
      day > 31 || year < 1601 || hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  // Days past the month's end do not wrap into the next.
  static constexpr int kDaysInMonth[] = {31, 29, 31, 30, 31, 30,
                                         31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The check above has ensured found_month, so month - 1 is a valid index. The table allows 29
  // days in February, and the leap test refuses the 29th in years such as 2100.
  if (day > kDaysInMonth[month - 1] || (month == 2 && day == 29 && !leap)) {
    return std::nullopt;
  }
  struct tm fields = {};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  return base::Time::FromTimeT(static_cast<int64_t>(timegm(&fields)));
}

CookieOptions::SameSiteContext ComputeSameSiteContext(
    const GURL& url,
    const GURL& site_for_cookies,
    std::string_view initiator,
    std::string_view method,
    bool is_top_level_navigation) {
  using Context = CookieOptions::SameSiteContext;
  const std::string site = SiteOf(url);
  const bool same_site_top = site_for_cookies.is_valid() && !site.empty() &&
                             SiteOf(site_for_cookies) == site;
  if (!same_site_top) {
    return Context::CROSS_SITE;
  }
  // An empty initiator counts as same-site, but the origin null does not: SiteOfOrigin gives an
  // empty string for it, and site is known to be non-empty here.
  if (initiator.empty() || SiteOfOrigin(initiator) == site) {
    return Context::SAME_SITE_STRICT;
  }
  if (!is_top_level_navigation) {
    return Context::CROSS_SITE;
  }
  // Only a top-level navigation started from elsewhere gets this far. A GET gives SAME_SITE_LAX; a
  // POST gives the weaker value, with which lax cookies can be set but not read.
  const bool safe = method == "GET" || method == "HEAD" ||
                    method == "OPTIONS" || method == "TRACE";
  return safe ? Context::SAME_SITE_LAX : Context::SAME_SITE_LAX_METHOD_UNSAFE;
}

}  // namespace net::cookie_util
