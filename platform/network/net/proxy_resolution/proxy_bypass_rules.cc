/*
 * Decides whether a URL skips the proxy. Rule text is split, lower-cased and turned into matcher
 * objects, and a URL goes direct as soon as the implicit loopback test or one matcher accepts it,
 * so the order of the rules does not change the answer. The text of each accepted rule is kept
 * beside the matchers; the two lists can differ in length, since one rule may make two matchers or
 * none.
 */
#include "platform/network/net/proxy_resolution/proxy_bypass_rules.h"

#include <utility>

#include "platform/base/strings/pattern.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/string_split.h"
#include "platform/base/strings/string_util.h"
#include "platform/network/net/base/ip_address.h"
#include "platform/network/url/gurl.h"

namespace net {

namespace {

// An explicit port wins, else the scheme's default is used, so a rule for port 443 also matches an
// https URL that names no port. Other schemes without a port give -1, which no rule with a port
// equals.
int EffectivePort(const GURL& url) {
  unsigned port = 0;
  if (!url.port().empty() && base::StringToUint(url.port(), &port))
    return static_cast<int>(port);
  if (url.SchemeIs("http") || url.SchemeIs("ws"))
    return 80;
  if (url.SchemeIs("https") || url.SchemeIs("wss"))
    return 443;
  return -1;
}

// The size test also keeps front() and back() off an empty host.
std::string_view StripBrackets(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    return host.substr(1, host.size() - 2);
  return host;
}

// Matches when port, scheme and host all agree; a port of -1 or an empty scheme leaves that part
// unchecked. The pattern is compared with the host after its IPv6 brackets are removed.
class HostnamePatternRule : public ProxyBypassRules::Rule {
 public:
  HostnamePatternRule(std::string scheme, std::string pattern, int port)
      : scheme_(std::move(scheme)), pattern_(std::move(pattern)), port_(port) {}

  bool Matches(const GURL& url) const override {
    if (port_ != -1 && EffectivePort(url) != port_)
      return false;
    if (!scheme_.empty() && !url.SchemeIs(scheme_))
      return false;
    return base::MatchPattern(StripBrackets(url.host()), pattern_);
  }

 private:
  const std::string scheme_;
  const std::string pattern_;
  const int port_;
};

class LocalRule : public ProxyBypassRules::Rule {
 public:
  bool Matches(const GURL& url) const override {
    const std::string_view host = url.host();
    IPAddress address;
    // An IPv6 literal has no dot either, so the dot test alone would let it through as a local
    // name.
    return !host.empty() && host.find('.') == std::string_view::npos &&
           !address.AssignFromIPLiteral(host);
  }
};

class IPBlockRule : public ProxyBypassRules::Rule {
 public:
  IPBlockRule(IPAddress prefix, size_t prefix_length)
      : prefix_(std::move(prefix)), prefix_length_(prefix_length) {}

  bool Matches(const GURL& url) const override {
    IPAddress address;
    // A host that is a name fails here, as nothing is resolved; the prefix is compared only once
    // `address` has been filled.
    return address.AssignFromIPLiteral(url.host()) &&
           IPAddressMatchesPrefix(address, prefix_, prefix_length_);
  }

 private:
  const IPAddress prefix_;
  const size_t prefix_length_;
};

// Splits "host[:port]" with IPv6 hosts in brackets; false for a bad port.
bool SplitHostAndPort(std::string_view text,
                      std::string_view* host,
                      int* port) {
  *port = -1;
  // npos stands for "no port" and also makes the substr below take the whole text as host.
  size_t colon = std::string_view::npos;
  if (!text.empty() && text.front() == '[') {
    const size_t close = text.find(']');
    if (close == std::string_view::npos)
      return false;
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':')
        return false;
      // Colons inside the brackets belong to the address, so only one right after ']' starts a
      // port: in "[::1]:80" that is index 5. The host keeps its brackets. A bare "::1" is split at
      // its first colon, which leaves an empty host, and is refused.
      colon = close + 1;
    }
  } else {
    colon = text.find(':');
  }
  *host = text.substr(0, colon);
  if (colon == std::string_view::npos)
    return !host->empty();
  unsigned value = 0;
  if (!base::StringToUint(text.substr(colon + 1), &value) || value > 65535)
    return false;
  *port = static_cast<int>(value);
  return !host->empty();
}

}  // namespace

// Names are tested first, with or without the final dot. The suffix includes its leading dot, so
// "mylocalhost" is not taken for a loopback name. Whatever is left must be an IP literal in the
// loopback range.
bool IsLocalhostName(std::string_view host) {
  const std::string lower = base::ToLowerASCII(StripBrackets(host));
  if (lower == "localhost" || lower == "localhost." ||
      base::EndsWith(lower, ".localhost") ||
      base::EndsWith(lower, ".localhost.")) {
    return true;
  }
  IPAddress address;
  return address.AssignFromIPLiteral(lower) && address.IsLoopback();
}

ProxyBypassRules::ProxyBypassRules() = default;
ProxyBypassRules::ProxyBypassRules(const ProxyBypassRules&) = default;
ProxyBypassRules& ProxyBypassRules::operator=(const ProxyBypassRules&) =
    default;
ProxyBypassRules::~ProxyBypassRules() = default;

void ProxyBypassRules::ParseFromString(std::string_view raw,
                                       ParseFormat format) {
  rules_.clear();
  texts_.clear();
  // Reset with the lists, or a "<-loopback>" from an earlier string would stay in force.
  subtract_loopback_ = false;
  for (std::string_view rule : base::SplitStringPiece(
           raw, ",;", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
    AddRuleFromString(rule, format);
  }
}

bool ProxyBypassRules::AddRuleFromString(std::string_view raw,
                                         ParseFormat format) {
  // `rest` and `host` below are views into this string, so it must stay unchanged while they are
  // in use.
  std::string rule =
      base::ToLowerASCII(base::TrimWhitespaceASCII(raw, base::TRIM_ALL));
  if (rule.empty())
    return false;
  if (rule == "<-loopback>") {
    // Sets a flag and adds no matcher, so its place in the list does not matter. A loopback host
    // can still go direct through another rule: "<local>" matches "localhost".
    subtract_loopback_ = true;
    texts_.push_back(rule);
    return true;
  }
  if (rule == "<local>") {
    rules_.push_back(std::make_shared<LocalRule>());
    texts_.push_back(rule);
    return true;
  }

  std::string scheme;
  std::string_view rest = rule;
  const size_t separator = rest.find("://");
  if (separator != std::string_view::npos) {
    scheme = std::string(rest.substr(0, separator));
    rest.remove_prefix(separator + 3);
  }

  // A CIDR block matches IP literals only and takes no scheme.
  if (rest.find('/') != std::string_view::npos) {
    IPAddress prefix;
    size_t prefix_length = 0;
    // Any '/' left after the scheme leads here, so a host followed by a path is tried as a block
    // and never as a name.
    if (!scheme.empty() || !ParseCIDRBlock(rest, &prefix, &prefix_length))
      return false;
    rules_.push_back(
        std::make_shared<IPBlockRule>(std::move(prefix), prefix_length));
    texts_.push_back(rule);
    return true;
  }

  std::string_view host;
  int port = -1;
  if (!SplitHostAndPort(rest, &host, &port))
    return false;
  IPAddress literal;
  // Literals are stored in the form ToString() gives, not as typed, and skip the suffix handling
  // below, which makes sense for names only.
  if (literal.AssignFromIPLiteral(host)) {
    rules_.push_back(std::make_shared<HostnamePatternRule>(
        scheme, literal.ToString(), port));
    texts_.push_back(rule);
    return true;
  }
  std::string pattern(host);
  // front() needs a non-empty host, which SplitHostAndPort guarantees. ".example.com" becomes
  // "*.example.com", which does not match "example.com" itself.
  if (pattern.front() == '.') {
    pattern = "*" + pattern;
  } else if (format == ParseFormat::kHostnameSuffixMatching &&
             pattern.front() != '*') {
    // "example.com" stands for itself and every name below it.
    rules_.push_back(
        std::make_shared<HostnamePatternRule>(scheme, "*." + pattern, port));
  }
  // With suffix matching, "example.com:8080" ends up as two matchers, "*.example.com" and
  // "example.com", both for port 8080, but as one text.
  rules_.push_back(
      std::make_shared<HostnamePatternRule>(scheme, std::move(pattern), port));
  texts_.push_back(rule);
  return true;
}

bool ProxyBypassRules::Matches(const GURL& url) const {
  if (!subtract_loopback_ && IsLocalhostName(url.host()))
    return true;
  for (const auto& rule : rules_) {
    if (rule->Matches(url))
      return true;
  }
  return false;
}

std::string ProxyBypassRules::ToString() const {
  // The texts do not record the ParseFormat, so parsing the result again gives the same rules only
  // with the format used before.
  return base::JoinString(texts_, ";");
}

}  // namespace net
