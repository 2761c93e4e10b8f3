#ifndef PLATFORM_NETWORK_NET_BASE_HOST_MAPPING_RULES_H_
#define PLATFORM_NETWORK_NET_BASE_HOST_MAPPING_RULES_H_

#include <string>
#include <string_view>
#include <vector>

namespace net {

// Host names rewritten before they are resolved, as the host-rules switch
// gives them: comma-separated "MAP pattern replacement[:port]" and
// "EXCLUDE pattern" rules, the first matching one deciding. Patterns take
// '*' and '?' and match "host" or, with a port, "host:port".
class HostMappingRules {
 public:
  // A replacement that makes every lookup of the name fail.
  static constexpr char kNotFound[] = "~NOTFOUND";

  HostMappingRules();
  HostMappingRules(const HostMappingRules&);
  HostMappingRules& operator=(const HostMappingRules&);
  ~HostMappingRules();

  // Replaces the rules; malformed rules are skipped.
  void SetRulesFromString(std::string_view rules);
  // False for a malformed rule, which is not added.
  bool AddRuleFromString(std::string_view rule);

  // Rewrites `*host` and, when the replacement names one, `*port`; false
  // when no MAP rule applies.
  bool RewriteHost(std::string* host, int* port) const;

  bool empty() const { return rules_.empty(); }

 private:
  struct Rule {
    bool exclude = false;
    std::string pattern;
    std::string replacement_host;
    int replacement_port = -1;
  };
  std::vector<Rule> rules_;
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_BASE_HOST_MAPPING_RULES_H_
