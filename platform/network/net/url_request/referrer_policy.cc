/*
 * Translates between referrer policy tokens and enum values, and applies a policy to decide how
 * much of a referrer a request reveals. Both lookup directions walk the same table, so they cannot
 * drift apart. ReferrerForPolicy reduces the referrer to two candidates, the full URL and the bare
 * origin; the policy then picks one or neither, in some cases depending on whether the move is a
 * downgrade or crosses origins.
 */
#include "platform/network/net/url_request/referrer_policy.h"

#include <string>

namespace net {
namespace {

struct Named {
  std::string_view token;
  ReferrerPolicy policy;
};

constexpr Named kPolicies[] = {
    {"no-referrer", NO_REFERRER},
    {"no-referrer-when-downgrade", CLEAR_ON_TRANSITION_FROM_SECURE_TO_INSECURE},
    {"same-origin", CLEAR_ON_TRANSITION_CROSS_ORIGIN},
    {"origin", ORIGIN},
    {"strict-origin", ORIGIN_CLEAR_ON_TRANSITION_FROM_SECURE_TO_INSECURE},
    {"origin-when-cross-origin", ORIGIN_ONLY_ON_TRANSITION_CROSS_ORIGIN},
    {"strict-origin-when-cross-origin",
     REDUCE_GRANULARITY_ON_TRANSITION_CROSS_ORIGIN},
    {"unsafe-url", NEVER_CLEAR},
};

// Only `a` is folded to lower case, and only its ASCII letters, so `b` must already be lower case,
// as the table's tokens are.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    const char c = a[i] >= 'A' && a[i] <= 'Z' ? a[i] - 'A' + 'a' : a[i];
    if (c != b[i]) {
      return false;
    }
  }
  return true;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

// The suffix test includes the dot, so "app.localhost" matches but "mylocalhost" does not.
bool IsLoopback(const std::string& host) {
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]" ||
         host.ends_with(".localhost");
}

bool IsSecure(const GURL& url) {
  return url.SchemeIs("https") || url.SchemeIs("wss") ||
         ((url.SchemeIs("http") || url.SchemeIs("ws")) &&
          IsLoopback(url.host()));
}

// "scheme://host:port" with the scheme's default port spelled out.
std::string OriginOf(const GURL& url) {
  // Spelling out the port lets an https URL without one compare equal to one that says 443.
  std::string port = url.port();
  if (port.empty()) {
    port = url.SchemeIs("https") || url.SchemeIs("wss") ? "443" : "80";
  }
  return url.scheme() + "://" + url.host() + ":" + port;
}

}  // namespace

std::optional<ReferrerPolicy> ReferrerPolicyFromToken(std::string_view token) {
  token = Trimmed(token);
  for (const Named& named : kPolicies) {
    if (EqualsIgnoringCase(token, named.token)) {
      return named.policy;
    }
  }
  return std::nullopt;
}

// Unknown tokens leave the earlier choice standing: "origin, foo" gives ORIGIN, while "origin,
// no-referrer" gives NO_REFERRER.
std::optional<ReferrerPolicy> ReferrerPolicyFromHeader(std::string_view value) {
  std::optional<ReferrerPolicy> policy;
  while (true) {
    const size_t comma = value.find(',');
    if (std::optional<ReferrerPolicy> named =
            ReferrerPolicyFromToken(value.substr(0, comma))) {
      policy = named;
    }
    if (comma == std::string_view::npos) {
      return policy;
    }
    value.remove_prefix(comma + 1);
  }
}

std::string_view ReferrerPolicyToken(ReferrerPolicy policy) {
  for (const Named& named : kPolicies) {
    if (named.policy == policy) {
      return named.token;
    }
  }
  return "strict-origin-when-cross-origin";
}

GURL ReferrerForPolicy(const GURL& referrer,
                       ReferrerPolicy policy,
                       const GURL& target) {
  const GURL full = referrer.GetAsReferrer();
  if (!full.is_valid()) {
    return GURL();
  }
  const GURL origin(full.scheme() + "://" + full.host() +
                    (full.port().empty() ? "" : ":" + full.port()) + "/");
  const bool downgrade = IsSecure(full) && !IsSecure(target);
  const bool cross_origin = OriginOf(full) != OriginOf(target);
  switch (policy) {
    case CLEAR_ON_TRANSITION_FROM_SECURE_TO_INSECURE:
      return downgrade ? GURL() : full;
    // From an https page, the full URL stays within its origin, only the origin goes to another
    // https host, and nothing goes to a non-loopback http one.
    case REDUCE_GRANULARITY_ON_TRANSITION_CROSS_ORIGIN:
      if (downgrade) {
        return GURL();
      }
      return cross_origin ? origin : full;
    // Unlike the case above, a downgrade still sends the origin: https to http differs in scheme
    // and so counts as cross-origin.
    case ORIGIN_ONLY_ON_TRANSITION_CROSS_ORIGIN:
      return cross_origin ? origin : full;
    case NEVER_CLEAR:
      return full;
    case ORIGIN:
      return origin;
    case CLEAR_ON_TRANSITION_CROSS_ORIGIN:
      return cross_origin ? GURL() : full;
    case ORIGIN_CLEAR_ON_TRANSITION_FROM_SECURE_TO_INSECURE:
      return downgrade ? GURL() : origin;
    case NO_REFERRER:
      break;
  }
  return GURL();
}

}  // namespace net
