/*
 * Works out the referrer a request carries and translates between the two policy enums, the mojom
 * one used by content and the net one that does the computing. Both directions read the same
 * table, so a policy parsed from a header and turned back into a token keeps its meaning. The
 * stripping of URLs and the parsing of names are left to net.
 */
#include "platform/content/browser/document_referrer.h"

#include <string>

#include "platform/network/net/url_request/referrer_policy.h"

namespace content {
namespace {

using network::mojom::ReferrerPolicy;

struct Pair {
  ReferrerPolicy policy;
  net::ReferrerPolicy net;
};

// No policy stands twice on either side, so a lookup from either gives one answer. `kDefault` has
// no row.
constexpr Pair kPairs[] = {
    {ReferrerPolicy::kAlways, net::NEVER_CLEAR},
    {ReferrerPolicy::kNoReferrerWhenDowngrade,
     net::CLEAR_ON_TRANSITION_FROM_SECURE_TO_INSECURE},
    {ReferrerPolicy::kNever, net::NO_REFERRER},
    {ReferrerPolicy::kOrigin, net::ORIGIN},
    {ReferrerPolicy::kOriginWhenCrossOrigin,
     net::ORIGIN_ONLY_ON_TRANSITION_CROSS_ORIGIN},
    {ReferrerPolicy::kStrictOriginWhenCrossOrigin,
     net::REDUCE_GRANULARITY_ON_TRANSITION_CROSS_ORIGIN},
    {ReferrerPolicy::kSameOrigin, net::CLEAR_ON_TRANSITION_CROSS_ORIGIN},
    {ReferrerPolicy::kStrictOrigin,
     net::ORIGIN_CLEAR_ON_TRANSITION_FROM_SECURE_TO_INSECURE},
};

net::ReferrerPolicy NetPolicyOf(ReferrerPolicy policy) {
  for (const Pair& pair : kPairs) {
    if (pair.policy == policy) {
      return pair.net;
    }
  }
  // Reached by a policy without a row, such as `kDefault`.
  return net::REDUCE_GRANULARITY_ON_TRANSITION_CROSS_ORIGIN;
}

}  // namespace

GURL ReferrerForTarget(const Referrer& referrer, const GURL& target) {
  // An about: document is of its initiator's origin.
  const GURL as_target =
      target.SchemeIs("about") ? referrer.url.GetAsReferrer() : target;
  return net::ReferrerForPolicy(referrer.url, NetPolicyOf(referrer.policy),
                                as_target.is_valid() ? as_target : target);
}

std::optional<ReferrerPolicy> ReferrerPolicyFromHeader(std::string_view value) {
  const std::optional<net::ReferrerPolicy> named =
      net::ReferrerPolicyFromHeader(value);
  if (!named) {
    return std::nullopt;
  }
  for (const Pair& pair : kPairs) {
    if (pair.net == *named) {
      return pair.policy;
    }
  }
  return std::nullopt;
}

std::string ReferrerPolicyToken(ReferrerPolicy policy) {
  if (policy == ReferrerPolicy::kDefault) {
    return std::string();
  }
  return std::string(net::ReferrerPolicyToken(NetPolicyOf(policy)));
}

}  // namespace content
