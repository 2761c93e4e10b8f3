#ifndef PLATFORM_NETWORK_NET_URL_REQUEST_REFERRER_POLICY_H_
#define PLATFORM_NETWORK_NET_URL_REQUEST_REFERRER_POLICY_H_

#include <optional>
#include <string_view>

#include "platform/network/net/url_request/redirect_util.h"
#include "platform/network/url/gurl.h"

namespace net {

// The policy a web token names ("no-referrer", "unsafe-url", ...; any
// case); none for an empty or unknown one.
std::optional<ReferrerPolicy> ReferrerPolicyFromToken(std::string_view token);
// The policy a Referrer-Policy header's value sets: its last token this
// engine knows, so that a newer policy can come first as a fallback.
std::optional<ReferrerPolicy> ReferrerPolicyFromHeader(std::string_view value);
// The token of `policy`, as the page's `referrerPolicy` members read.
std::string_view ReferrerPolicyToken(ReferrerPolicy policy);

// What a request to `target` carries of `referrer` under `policy`: the
// URL without fragment and user information, its origin ("https://a/"),
// or an empty URL. A secure referrer sent to an insecure target is a
// downgrade (loopback hosts count as secure).
GURL ReferrerForPolicy(const GURL& referrer,
                       ReferrerPolicy policy,
                       const GURL& target);

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_URL_REQUEST_REFERRER_POLICY_H_
