/*
 * Turns a batch of page hints into browser calls: each accepted preconnect goes out during the
 * loop, while the DNS prefetches are gathered and leave in one call after it.
 */
#include "platform/blink/renderer/page_network_hints.h"

#include <utility>

#include "platform/blink/renderer/web_local_frame.h"
#include "platform/network/url/scheme_host_port.h"

namespace blink {

PageNetworkHints::PageNetworkHints(WebLocalFrame* frame) : frame_(frame) {}

PageNetworkHints::~PageNetworkHints() = default;

void PageNetworkHints::SendHints(const std::vector<NetworkHint>& hints) {
  std::vector<url::SchemeHostPort> hosts;
  for (const NetworkHint& hint : hints) {
    url::SchemeHostPort origin(hint.url);
    if (!origin.IsValid()) {
      continue;
    }
    // Taken before the scheme check below, so a valid host of another scheme can still be looked
    // up ahead.
    if (hint.kind == NetworkHint::Kind::kDnsPrefetch) {
      hosts.push_back(std::move(origin));
      continue;
    }
    // Only the network's own schemes connect ahead.
    if ((hint.url.SchemeIs("http") || hint.url.SchemeIs("https")) &&
        EnsureHandler()) {
      handler_->Preconnect(origin, hint.allow_credentials);
    }
  }
  // Without a prefetch hint there is no call, and nothing gets bound for it.
  if (!hosts.empty() && EnsureHandler()) {
    handler_->PrefetchDNS(hosts);
  }
}

bool PageNetworkHints::EnsureHandler() {
  return frame_->EnsureBrowserRemote(&handler_);
}

}  // namespace blink
