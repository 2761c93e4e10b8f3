#include "platform/content/browser/document_referrer.h"

#include <string>

#include "platform/network/url/origin.h"

namespace content {
namespace {

using network::mojom::ReferrerPolicy;

bool IsLoopback(const std::string& host) {
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]" ||
         host.ends_with(".localhost");
}

// A request from a secure document to one that is not loses the referrer
// under the strict policies.
bool Downgrades(const GURL& from, const GURL& to) {
  return from.SchemeIs("https") && to.SchemeIs("http") &&
         !IsLoopback(to.host());
}

}  // namespace

GURL ReferrerForTarget(const Referrer& referrer, const GURL& target) {
  const GURL full = referrer.url.GetAsReferrer();
  if (!full.is_valid()) {
    return GURL();
  }
  const GURL origin_only(full.scheme() + "://" + full.host() +
                         (full.port().empty() ? "" : ":" + full.port()) + "/");
  const bool same_origin = target.SchemeIs("about") ||
                           (url::Origin::Create(full).Serialize() ==
                                url::Origin::Create(target).Serialize() &&
                            !url::Origin::Create(target).opaque());
  const bool downgrade = !target.SchemeIs("about") && Downgrades(full, target);
  switch (referrer.policy) {
    case ReferrerPolicy::kAlways:
      return full;
    case ReferrerPolicy::kNoReferrerWhenDowngrade:
      return downgrade ? GURL() : full;
    case ReferrerPolicy::kNever:
      return GURL();
    case ReferrerPolicy::kOrigin:
      return origin_only;
    case ReferrerPolicy::kOriginWhenCrossOrigin:
      return same_origin ? full : origin_only;
    case ReferrerPolicy::kSameOrigin:
      return same_origin ? full : GURL();
    case ReferrerPolicy::kStrictOrigin:
      return downgrade ? GURL() : origin_only;
    case ReferrerPolicy::kDefault:
    case ReferrerPolicy::kStrictOriginWhenCrossOrigin:
      break;
  }
  if (same_origin) {
    return full;
  }
  return downgrade ? GURL() : origin_only;
}

}  // namespace content
