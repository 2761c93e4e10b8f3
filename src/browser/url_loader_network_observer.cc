#include "src/browser/url_loader_network_observer.h"

#include <utility>

namespace vireo {

UrlLoaderNetworkObserver::UrlLoaderNetworkObserver() = default;
UrlLoaderNetworkObserver::~UrlLoaderNetworkObserver() = default;

mojo::PendingRemote<network::mojom::URLLoaderNetworkServiceObserver>
UrlLoaderNetworkObserver::Bind() {
  mojo::PendingRemote<network::mojom::URLLoaderNetworkServiceObserver> remote;
  receivers_.Add(this, remote.InitWithNewPipeAndPassReceiver());
  return remote;
}

void UrlLoaderNetworkObserver::Clone(
    mojo::PendingReceiver<network::mojom::URLLoaderNetworkServiceObserver>
        listener) {
  receivers_.Add(this, std::move(listener));
}

}  // namespace vireo
