/*
 * Turns the text of a host pattern into scheme, host, port and path and tests URLs against them.
 * Parse resets the object, cuts the text up from left to right and stores the parts only once its
 * checks have passed. MatchesURL then compares part by part, scheme first and path last, and stops
 * at the first that differs. The scheme set given at construction limits both steps, so the same
 * text can parse in one pattern and fail in another.
 */
#include "platform/extensions/url_pattern.h"

#include <charconv>
#include <string>

#include "platform/base/strings/string_util.h"
#include "platform/network/url/gurl.h"

namespace extensions {
namespace {

constexpr std::string_view kAllUrls = "<all_urls>";
constexpr std::string_view kSeparator = "://";

// Schemes not named here share the one kSchemeOther bit, so a caller can allow or bar them only as
// a group.
int SchemeBit(std::string_view scheme) {
  if (scheme == "http") {
    return URLPattern::kSchemeHttp;
  }
  if (scheme == "https") {
    return URLPattern::kSchemeHttps;
  }
  if (scheme == "file") {
    return URLPattern::kSchemeFile;
  }
  if (scheme == "ws") {
    return URLPattern::kSchemeWs;
  }
  if (scheme == "wss") {
    return URLPattern::kSchemeWss;
  }
  return URLPattern::kSchemeOther;
}

bool IsSchemeName(std::string_view scheme) {
  // Takes lower case only; Parse lowers the scheme before it asks.
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z'); };
  if (scheme.empty() || !alpha(scheme[0])) {
    return false;
  }
  for (char c : scheme) {
    if (!alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' &&
        c != '.') {
      return false;
    }
  }
  return true;
}

int DefaultPort(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") {
    return 80;
  }
  if (scheme == "https" || scheme == "wss") {
    return 443;
  }
  return -1;
}

// '*' stands for any run of characters; everything else for itself.
bool MatchGlob(std::string_view text, std::string_view glob) {
  size_t t = 0;
  size_t g = 0;
  // Where the last '*' stood and where its run of text currently ends. On a mismatch the run grows
  // by one character and matching restarts after the star. With glob "/a*c" and text "/abcc", the
  // star first takes nothing, then "b"; the glob ends one character early, so the star takes "bc"
  // and the last "c" fits. Going back to the last star is enough, as earlier ones took the
  // shortest run that worked.
  size_t star = std::string_view::npos;
  size_t resume = 0;
  while (t < text.size()) {
    if (g < glob.size() && glob[g] == '*') {
      star = g++;
      resume = t;
    } else if (g < glob.size() && glob[g] == text[t]) {
      ++g;
      ++t;
    } else if (star != std::string_view::npos) {
      g = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  // The text is used up, so what is left of the glob may only be stars, which can stand for
  // nothing.
  while (g < glob.size() && glob[g] == '*') {
    ++g;
  }
  return g == glob.size();
}

}  // namespace

URLPattern::URLPattern(int valid_schemes) : valid_schemes_(valid_schemes) {}
URLPattern::URLPattern(const URLPattern&) = default;
URLPattern& URLPattern::operator=(const URLPattern&) = default;
URLPattern::~URLPattern() = default;

URLPattern::ParseResult URLPattern::Parse(std::string_view pattern) {
  *this = URLPattern(valid_schemes_);
  // Stored before any check, so the text is kept for a pattern that fails to parse too.
  text_ = std::string(pattern);
  if (pattern == kAllUrls) {
    // The other parts stay as reset; MatchesURL branches off before it reads them.
    valid_ = match_all_urls_ = true;
    return ParseResult::kSuccess;
  }
  const size_t colon = pattern.find(':');
  if (colon == std::string_view::npos) {
    return ParseResult::kMissingSchemeSeparator;
  }
  std::string scheme = base::ToLowerASCII(pattern.substr(0, colon));
  // "*" skips this test; MatchesScheme settles which schemes it covers.
  if (scheme != "*" &&
      (!IsSchemeName(scheme) || !(SchemeBit(scheme) & valid_schemes_))) {
    return ParseResult::kInvalidScheme;
  }
  if (pattern.substr(colon, kSeparator.size()) != kSeparator) {
    return ParseResult::kWrongSchemeSeparator;
  }
  std::string_view rest = pattern.substr(colon + kSeparator.size());
  const size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  // With no slash the authority took the whole rest. A pattern that ends after its host is thus
  // reported as an empty path, before its host or port is looked at.
  if (slash == std::string_view::npos) {
    return ParseResult::kEmptyPath;
  }
  std::string_view path = rest.substr(slash);

  std::string_view host = authority;
  std::string_view port;
  // The last ':' outside an IPv6 literal's brackets starts the port.
  const size_t bracket = authority.rfind(']');
  const size_t port_colon = authority.rfind(':');
  // In "[::1]:80" the last colon (5) is behind the bracket (4), so the port is "80"; in "[::1]" it
  // is at 2, inside the literal, and the host stays whole.
  if (port_colon != std::string_view::npos &&
      (bracket == std::string_view::npos || port_colon > bracket)) {
    host = authority.substr(0, port_colon);
    port = authority.substr(port_colon + 1);
    int value = 0;
    auto [end, error] =
        std::from_chars(port.data(), port.data() + port.size(), value);
    // "*" is let through first because from_chars can't read it. Comparing `end` rejects trailing
    // text such as "80a", where parsing stops after the digits.
    if (port != "*" && (port.empty() || error != std::errc() ||
                        end != port.data() + port.size() || value > 65535)) {
      return ParseResult::kInvalidPort;
    }
  }
  // A file pattern usually has nothing between "//" and the path, so only that scheme may go
  // without a host.
  if (host.empty() && scheme != "file") {
    return ParseResult::kEmptyHost;
  }
  bool subdomains = false;
  // A bare "*" becomes an empty host with subdomains on, the pair MatchesHost takes as any host.
  if (host == "*") {
    subdomains = true;
    host = {};
  } else if (host.starts_with("*.")) {
    subdomains = true;
    host.remove_prefix(2);
  }
  // The one leading wildcard is gone by now, so a star still found here, as in "a.*.test", is in a
  // place patterns don't allow.
  if (host.find('*') != std::string_view::npos) {
    return ParseResult::kInvalidHostWildcard;
  }
  if (host.find_first_of(" /\\?#@") != std::string_view::npos) {
    return ParseResult::kInvalidHost;
  }
  scheme_ = std::move(scheme);
  host_ = base::ToLowerASCII(host);
  match_subdomains_ = subdomains;
  port_ = std::string(port);
  path_ = std::string(path);
  valid_ = true;
  return ParseResult::kSuccess;
}

// static
const char* URLPattern::GetParseResultString(ParseResult result) {
  switch (result) {
    case ParseResult::kSuccess:
      return "Success.";
    case ParseResult::kMissingSchemeSeparator:
      return "Missing scheme separator.";
    case ParseResult::kInvalidScheme:
      return "Invalid scheme.";
    case ParseResult::kWrongSchemeSeparator:
      return "Wrong scheme type.";
    case ParseResult::kEmptyHost:
      return "Host can not be empty.";
    case ParseResult::kInvalidHostWildcard:
      return "Invalid host wildcard.";
    case ParseResult::kEmptyPath:
      return "Empty path.";
    case ParseResult::kInvalidPort:
      return "Invalid port.";
    case ParseResult::kInvalidHost:
      return "Invalid host.";
  }
  return "";
}

bool URLPattern::MatchesScheme(std::string_view scheme) const {
  if (!(SchemeBit(scheme) & valid_schemes_)) {
    return false;
  }
  // "*" covers these four only, and the mask test above still applies: without kSchemeWs in the
  // set, "*" does not take ws.
  if (scheme_ == "*") {
    return scheme == "http" || scheme == "https" || scheme == "ws" ||
           scheme == "wss";
  }
  return scheme == scheme_;
}

bool URLPattern::MatchesHost(std::string_view host) const {
  if (match_subdomains_ && host_.empty()) {
    return true;
  }
  if (base::EqualsCaseInsensitiveASCII(host, host_)) {
    return true;
  }
  // The length test also keeps the unsigned subtractions below from wrapping around.
  if (!match_subdomains_ || host.size() <= host_.size()) {
    return false;
  }
  // The suffix must start right after a dot. For host_ "site.test" (9), "x.site.test" (11) has '.'
  // at index 1 and matches; "mysite.test" (11) has 'y' there and does not.
  return base::EqualsCaseInsensitiveASCII(
             host.substr(host.size() - host_.size()), host_) &&
         host[host.size() - host_.size() - 1] == '.';
}

bool URLPattern::MatchesPort(const GURL& url) const {
  // A pattern that names no port takes every port.
  if (port_.empty() || port_ == "*") {
    return true;
  }
  if (!url.port().empty()) {
    return url.port() == port_;
  }
  // A URL without a port counts as using its scheme's default, so an https URL gives "443" and
  // fits a pattern that names that port.
  return std::to_string(DefaultPort(url.scheme())) == port_;
}

bool URLPattern::MatchesURL(const GURL& url) const {
  if (!valid_ || !url.is_valid()) {
    return false;
  }
  if (match_all_urls_) {
    // Only the scheme set limits this pattern; host, port and path are not compared.
    return SchemeBit(url.scheme()) & valid_schemes_;
  }
  if (!MatchesScheme(url.scheme()) || !MatchesHost(url.host()) ||
      !MatchesPort(url)) {
    return false;
  }
  // The glob is held against path and query together: "/a" with query "x=1" becomes "/a?x=1",
  // which "/a*" takes and "/a" does not.
  std::string path = url.path();
  if (url.has_query()) {
    path += '?';
    path += url.query();
  }
  return MatchGlob(path, path_);
}

}  // namespace extensions
