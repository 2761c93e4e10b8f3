#ifndef SRC_UTILITY_UTILITY_NETWORK_BUNDLE_H_
#define SRC_UTILITY_UTILITY_NETWORK_BUNDLE_H_

#include <memory>

#include "platform/mojo/bindings/remote.h"
#include "platform/mojo/core/handle.h"
#include "platform/network/public/mojom/host_resolver.h"
#include "platform/network/public/mojom/url_loader.h"

namespace vireo {

// How a utility child's script reaches the network: the loader factory and
// host resolver the browser made for it, from the start request. Made on
// first use and never destroyed. Set and read on the main thread.
class UtilityNetworkBundle {
 public:
  static UtilityNetworkBundle* Get();

  UtilityNetworkBundle(const UtilityNetworkBundle&) = delete;
  UtilityNetworkBundle& operator=(const UtilityNetworkBundle&) = delete;

  // Replaces the endpoints and the flag kept before.
  void Set(mojo::ScopedMessagePipeHandle url_loader_factory,
           mojo::ScopedMessagePipeHandle host_resolver,
           bool answer_authentication_in_main);

  // False until a start request brought a factory.
  bool HasSharedUrlLoaderFactory() const {
    return url_loader_factory_.is_valid() || (factory_ && factory_->is_bound());
  }
  // The factory the child's URL requests go through, bound on first use;
  // null without one. Valid until the next `Set`.
  network::mojom::URLLoaderFactory* GetSharedUrlLoaderFactory();
  bool HasHostResolver() const {
    return host_resolver_.is_valid() || (resolver_ && resolver_->is_bound());
  }
  // The resolver the child's host resolutions go to, bound on first use;
  // null without one. Valid until the next `Set`.
  network::mojom::HostResolver* GetHostResolver();
  // Whether the browser answers the child's authentication challenges.
  bool GetUseOwnObserver() const { return answer_authentication_in_main_; }

 private:
  UtilityNetworkBundle() = default;
  ~UtilityNetworkBundle() = default;

  mojo::ScopedMessagePipeHandle url_loader_factory_;
  // Bound from `url_loader_factory_` on first use; boxed, as remotes do
  // not move.
  std::unique_ptr<mojo::Remote<network::mojom::URLLoaderFactory>> factory_;
  mojo::ScopedMessagePipeHandle host_resolver_;
  std::unique_ptr<mojo::Remote<network::mojom::HostResolver>> resolver_;
  bool answer_authentication_in_main_ = false;
};

}  // namespace vireo

#endif  // SRC_UTILITY_UTILITY_NETWORK_BUNDLE_H_
