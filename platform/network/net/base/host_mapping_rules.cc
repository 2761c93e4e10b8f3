/*
 * Parses rules that map or exclude hosts and applies them to a host and port. Rules are kept in
 * the order they were added, and RewriteHost stops at the first that matches, so an exclusion
 * works only if it precedes the broader mapping. Text and hosts are both lowered before they are
 * compared.
 */
#include "platform/network/net/base/host_mapping_rules.h"

#include "platform/base/strings/pattern.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/base/strings/string_split.h"
#include "platform/base/strings/string_util.h"

namespace net {

HostMappingRules::HostMappingRules() = default;
HostMappingRules::HostMappingRules(const HostMappingRules&) = default;
HostMappingRules& HostMappingRules::operator=(const HostMappingRules&) =
    default;
HostMappingRules::~HostMappingRules() = default;

void HostMappingRules::SetRulesFromString(std::string_view rules) {
  // The new rules replace the old ones. A rule that does not parse is skipped and the others still
  // apply.
  rules_.clear();
  for (std::string_view rule : base::SplitStringPiece(
           rules, ",", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
    AddRuleFromString(rule);
  }
}

bool HostMappingRules::AddRuleFromString(std::string_view text) {
  const std::vector<std::string> parts =
      base::SplitString(base::ToLowerASCII(text), " ", base::TRIM_WHITESPACE,
                        base::SPLIT_WANT_NONEMPTY);
  // The rule is built locally and stored only at the end, so a failed parse leaves the list as it
  // was.
  Rule rule;
  if (parts.size() == 2 && parts[0] == "exclude") {
    rule.exclude = true;
    rule.pattern = parts[1];
  } else if (parts.size() == 3 && parts[0] == "map") {
    rule.pattern = parts[1];
    std::string_view replacement = parts[2];
    // "host:port" or "[v6]:port"; a bare IPv6 literal keeps its colons.
    const size_t colon = replacement.rfind(':');
    const bool bracketed = !replacement.empty() && replacement[0] == '[';
    // In "[::1]:80" the last colon follows the bracket, so 80 is the port. "::1" has more than one
    // colon and no bracket, so it is all host.
    const bool has_port = colon != std::string_view::npos &&
                          (bracketed ? colon > replacement.find(']')
                                     : replacement.find(':') == colon);
    if (has_port) {
      unsigned port = 0;
      // A bad port, as in "a:70000", rejects the whole rule rather than just the port.
      if (!base::StringToUint(replacement.substr(colon + 1), &port) ||
          port == 0 || port > 65535) {
        return false;
      }
      rule.replacement_port = static_cast<int>(port);
      replacement = replacement.substr(0, colon);
    }
    // Catches a port without a host, such as ":80".
    if (replacement.empty())
      return false;
    // The not-found marker keeps its letter case.
    rule.replacement_host =
        replacement == "~notfound" ? kNotFound : std::string(replacement);
  } else {
    return false;
  }
  rules_.push_back(std::move(rule));
  return true;
}

bool HostMappingRules::RewriteHost(std::string* host, int* port) const {
  const std::string lower = base::ToLowerASCII(*host);
  // Matching this form too lets a pattern like "example.com:443" apply to one port alone.
  const std::string with_port = lower + ":" + base::NumberToString(*port);
  for (const Rule& rule : rules_) {
    if (!base::MatchPattern(lower, rule.pattern) &&
        !base::MatchPattern(with_port, rule.pattern)) {
      continue;
    }
    // An exclusion ends the search with host and port unchanged, even if a later rule would match.
    if (rule.exclude)
      return false;
    *host = rule.replacement_host;
    // -1 marks a rule without a port, which keeps the caller's. The result is not matched against
    // the rules again.
    if (rule.replacement_port != -1)
      *port = rule.replacement_port;
    return true;
  }
  return false;
}

}  // namespace net
