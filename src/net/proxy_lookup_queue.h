#ifndef SRC_NET_PROXY_LOOKUP_QUEUE_H_
#define SRC_NET_PROXY_LOOKUP_QUEUE_H_

#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/network/public/mojom/proxy_lookup_client.h"
#include "platform/network/url/gurl.h"

namespace content {
class BrowserContext;
}  // namespace content

namespace vireo {

// Proxy lookups for scripts, one at a time in the order asked; each answers
// the PAC text of the chosen proxies, or "" when there is none or the
// lookup broke off. One per browser context and one for the browser
// process (no context). UI thread.
class ProxyLookupQueue : public base::RefCountedThreadSafe<ProxyLookupQueue>,
                         public network::mojom::ProxyLookupClient {
 public:
  using Callback = base::OnceCallback<void(const std::string&)>;

  explicit ProxyLookupQueue(content::BrowserContext* context);
  ProxyLookupQueue(const ProxyLookupQueue&) = delete;
  ProxyLookupQueue& operator=(const ProxyLookupQueue&) = delete;

  void ResolveProxy(const GURL& url, Callback callback);

  // network::mojom::ProxyLookupClient:
  void OnProxyLookupComplete(
      int32_t net_error,
      const std::optional<net::ProxyInfo>& proxy_info) override;

 private:
  friend class base::RefCountedThreadSafe<ProxyLookupQueue>;
  ~ProxyLookupQueue() override;

  void StartNext();

  content::BrowserContext* const context_;
  std::deque<std::pair<GURL, Callback>> pending_;
  mojo::Receiver<network::mojom::ProxyLookupClient> receiver_{this};
};

}  // namespace vireo

#endif  // SRC_NET_PROXY_LOOKUP_QUEUE_H_
