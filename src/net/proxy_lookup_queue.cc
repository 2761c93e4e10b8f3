#include "src/net/proxy_lookup_queue.h"

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/network/net/base/net_errors.h"
#include "platform/network/public/mojom/network_context.h"
#include "src/net/resolve_host_client.h"

namespace vireo {

ProxyLookupQueue::ProxyLookupQueue(content::BrowserContext* context)
    : context_(context) {}

ProxyLookupQueue::~ProxyLookupQueue() = default;

void ProxyLookupQueue::ResolveProxy(const GURL& url, Callback callback) {
  pending_.emplace_back(url, std::move(callback));
  if (!receiver_.is_bound()) {
    StartNext();
  }
}

void ProxyLookupQueue::StartNext() {
  mojo::PendingRemote<network::mojom::ProxyLookupClient> remote =
      receiver_.BindNewPipeAndPassRemote();
  receiver_.set_disconnect_handler(
      base::BindOnce(&ProxyLookupQueue::OnProxyLookupComplete,
                     base::Unretained(this), net::ERR_ABORTED, std::nullopt));
  network::mojom::NetworkContext* network_context =
      NetworkContextForLookups(context_);
  CHECK(network_context);
  network_context->LookUpProxyForURL(pending_.front().first, std::move(remote));
}

void ProxyLookupQueue::OnProxyLookupComplete(
    int32_t /*net_error*/,
    const std::optional<net::ProxyInfo>& proxy_info) {
  receiver_.reset();
  CHECK(!pending_.empty());
  Callback callback = std::move(pending_.front().second);
  pending_.pop_front();
  // The error is not passed on: no information reads as "".
  const std::string answer =
      proxy_info ? proxy_info->ToPacString() : std::string();
  // The callback may drop the last reference to the queue.
  scoped_refptr<ProxyLookupQueue> keep_alive(this);
  if (callback) {
    std::move(callback).Run(answer);
  }
  // Nothing is asked for a queue its owners have let go.
  if (!pending_.empty() && !keep_alive->HasOneRef()) {
    StartNext();
  }
}

}  // namespace vireo
