#ifndef SRC_NET_RESOLVE_HOST_CLIENT_H_
#define SRC_NET_RESOLVE_HOST_CLIENT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/network/public/mojom/host_resolver.h"

namespace content {
class BrowserContext;
}  // namespace content

namespace network::mojom {
class NetworkContext;
}  // namespace network::mojom

namespace vireo {

// The network context scripts' questions go to: `context`'s default
// partition's, or without one the system network context.
network::mojom::NetworkContext* NetworkContextForLookups(
    content::BrowserContext* context);
// Stands in for the system network context while set; null restores it.
void SetSystemNetworkContextForTesting(network::mojom::NetworkContext* context);

// Resolves one host name for a script. The pipe to the network service
// keeps it alive until the answer, so the creator may let go after
// `Start`. UI thread.
class ResolveHostClient : public base::RefCountedThreadSafe<ResolveHostClient>,
                          public network::mojom::ResolveHostClient {
 public:
  using Addresses = std::optional<std::vector<net::IPEndPoint>>;
  using Callback = base::OnceCallback<void(int64_t, const Addresses&)>;

  ResolveHostClient(content::BrowserContext* context,
                    std::string host,
                    network::mojom::ResolveHostParametersPtr parameters,
                    Callback callback);
  ResolveHostClient(const ResolveHostClient&) = delete;
  ResolveHostClient& operator=(const ResolveHostClient&) = delete;

  // Asks the lookup context's network context.
  void Start();
  // Asks `resolver` instead: a child process's resolver endpoint.
  void StartWith(network::mojom::HostResolver* resolver);

  // network::mojom::ResolveHostClient:
  void OnComplete(
      int32_t result,
      const network::mojom::ResolveErrorInfo& resolve_error_info,
      const std::optional<std::vector<net::IPEndPoint>>& resolved_addresses,
      const std::vector<std::string>& dns_aliases) override;

 private:
  friend class base::RefCountedThreadSafe<ResolveHostClient>;
  ~ResolveHostClient() override;

  mojo::Receiver<network::mojom::ResolveHostClient> receiver_{this};
  content::BrowserContext* const context_;
  std::string host_;
  network::mojom::ResolveHostParametersPtr parameters_;
  Callback callback_;
  // Held while the pipe is open.
  scoped_refptr<ResolveHostClient> self_;
};

}  // namespace vireo

#endif  // SRC_NET_RESOLVE_HOST_CLIENT_H_
