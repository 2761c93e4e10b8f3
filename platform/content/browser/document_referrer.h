#ifndef PLATFORM_CONTENT_BROWSER_DOCUMENT_REFERRER_H_
#define PLATFORM_CONTENT_BROWSER_DOCUMENT_REFERRER_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/content/public/common/referrer.h"
#include "platform/network/url/gurl.h"

namespace content {

// What a request for `target` carries of `referrer` under its policy (the
// default one being strict-origin-when-cross-origin): the URL without its
// fragment and user information, its origin alone ("https://host/"), or
// nothing (an empty URL). Only http and https URLs are referrers; a
// document of an about: URL counts as of its initiator's origin.
GURL ReferrerForTarget(const Referrer& referrer, const GURL& target);

// The policy a Referrer-Policy header's value (or a page's token) names;
// none for an empty or unknown one.
std::optional<network::mojom::ReferrerPolicy> ReferrerPolicyFromHeader(
    std::string_view value);
// The token of `policy` ("" for the default one).
std::string ReferrerPolicyToken(network::mojom::ReferrerPolicy policy);

}  // namespace content

#endif  // PLATFORM_CONTENT_BROWSER_DOCUMENT_REFERRER_H_
