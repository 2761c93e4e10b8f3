/*
 * Keeps the pipe ends that a start request brought and turns each into a bound remote when it is
 * first asked for. An endpoint is therefore absent, a raw pipe or a remote, and a getter moves it
 * from the second state to the third. No lock guards these steps, so all callers must share one
 * thread.
 */
#include "src/utility/utility_network_bundle.h"

#include <utility>

namespace vireo {

// static
UtilityNetworkBundle* UtilityNetworkBundle::Get() {
  static UtilityNetworkBundle* const bundle = new UtilityNetworkBundle;
  return bundle;
}

void UtilityNetworkBundle::Set(mojo::ScopedMessagePipeHandle url_loader_factory,
                               mojo::ScopedMessagePipeHandle host_resolver,
                               bool answer_authentication_in_main) {
  // The getter binds only while `factory_` is null, so an old remote left in place would hide the
  // new pipe.
  factory_.reset();
  url_loader_factory_ = std::move(url_loader_factory);
  resolver_.reset();
  host_resolver_ = std::move(host_resolver);
  answer_authentication_in_main_ = answer_authentication_in_main;
}

network::mojom::URLLoaderFactory*
UtilityNetworkBundle::GetSharedUrlLoaderFactory() {
  if (!factory_ && url_loader_factory_.is_valid()) {
    factory_ = std::make_unique<mojo::Remote<network::mojom::URLLoaderFactory>>(
        mojo::PendingRemote<network::mojom::URLLoaderFactory>(
            std::move(url_loader_factory_)));
  }
  return factory_ ? factory_->get() : nullptr;
}

network::mojom::HostResolver* UtilityNetworkBundle::GetHostResolver() {
  if (!resolver_ && host_resolver_.is_valid()) {
    resolver_ = std::make_unique<mojo::Remote<network::mojom::HostResolver>>(
        mojo::PendingRemote<network::mojom::HostResolver>(
            std::move(host_resolver_)));
  }
  return resolver_ ? resolver_->get() : nullptr;
}

}  // namespace vireo
