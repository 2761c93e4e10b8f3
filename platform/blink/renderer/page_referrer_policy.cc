// The referrer a frame's requests carry: its document's URL under the
// policy its page asked for, else its document's.

#include <optional>
#include <string>
#include <string_view>

#include "platform/blink/renderer/web_local_frame.h"
#include "platform/network/net/url_request/referrer_policy.h"
#include "platform/network/public/mojom/url_loader.h"

namespace blink {

void WebLocalFrame::DidSetReferrerPolicy(const std::string& token) {
  if (!net::ReferrerPolicyFromToken(token)) {
    return;
  }
  page_referrer_policy_ = token;
  if (document_observer_) {
    document_observer_->DidSetReferrerPolicy(token);
  }
}

void WebLocalFrame::SetRequestReferrer(network::ResourceRequest* request,
                                       std::string_view asked) const {
  std::optional<net::ReferrerPolicy> policy =
      net::ReferrerPolicyFromToken(asked);
  if (!policy) {
    policy = net::ReferrerPolicyFromToken(referrer_policy());
  }
  request->referrer = GetDocumentUrl();
  request->referrer_policy =
      policy.value_or(net::REDUCE_GRANULARITY_ON_TRANSITION_CROSS_ORIGIN);
}

}  // namespace blink
