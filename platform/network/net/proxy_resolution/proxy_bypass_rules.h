#ifndef PLATFORM_NETWORK_NET_PROXY_RESOLUTION_PROXY_BYPASS_RULES_H_
#define PLATFORM_NETWORK_NET_PROXY_RESOLUTION_PROXY_BYPASS_RULES_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class GURL;

namespace net {

// Which URLs go direct although proxies are configured. Rules, separated by
// ',' or ';':
//   [scheme://]host-pattern[:port]   wildcards '*' and '?'; a leading '.'
//                                    means every name below it
//   [scheme://]ip-literal[:port]     IPv6 in brackets
//   ip-literal/prefix-length         IP literal URLs in that range
//   <local>                          names without a dot, not IP literals
//   <-loopback>                      takes away the implicit loopback rule
// Loopback (localhost, *.localhost, 127.0.0.0/8, [::1]) always goes
// direct unless "<-loopback>" is listed.
class ProxyBypassRules {
 public:
  // How a bare name is read: as itself, or also as every name below it (the
  // form of the no-proxy environment variable).
  enum class ParseFormat { kDefault, kHostnameSuffixMatching };

  class Rule {
   public:
    virtual ~Rule() = default;
    virtual bool Matches(const GURL& url) const = 0;
  };

  ProxyBypassRules();
  ProxyBypassRules(const ProxyBypassRules&);
  ProxyBypassRules& operator=(const ProxyBypassRules&);
  ~ProxyBypassRules();

  // Replaces the rules; unparsable rules are skipped.
  void ParseFromString(std::string_view raw,
                       ParseFormat format = ParseFormat::kDefault);
  // Adds one rule; false when it cannot be parsed.
  bool AddRuleFromString(std::string_view rule,
                         ParseFormat format = ParseFormat::kDefault);

  // True when `url` goes direct.
  bool Matches(const GURL& url) const;

  bool subtracts_loopback() const { return subtract_loopback_; }
  // The rules as given, for lookups and tests; ';' joined.
  std::string ToString() const;

 private:
  // Rules never change once made, so copies share them.
  std::vector<std::shared_ptr<const Rule>> rules_;
  std::vector<std::string> texts_;
  bool subtract_loopback_ = false;
};

// Whether `host` (as a URL has it) names this machine's loopback.
bool IsLocalhostName(std::string_view host);

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_PROXY_RESOLUTION_PROXY_BYPASS_RULES_H_
