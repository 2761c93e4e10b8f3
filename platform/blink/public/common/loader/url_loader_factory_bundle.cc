#include "platform/blink/public/common/loader/url_loader_factory_bundle.h"

#include <utility>

#include "platform/network/net/base/net_errors.h"

namespace blink {

PendingURLLoaderFactoryBundle::PendingURLLoaderFactoryBundle() = default;
PendingURLLoaderFactoryBundle::PendingURLLoaderFactoryBundle(
    PendingURLLoaderFactoryBundle&&) = default;
PendingURLLoaderFactoryBundle& PendingURLLoaderFactoryBundle::operator=(
    PendingURLLoaderFactoryBundle&&) = default;
PendingURLLoaderFactoryBundle::~PendingURLLoaderFactoryBundle() = default;

URLLoaderFactoryBundle::URLLoaderFactoryBundle(
    PendingURLLoaderFactoryBundle pending) {
  if (pending.default_factory.is_valid()) {
    default_factory_.Bind(std::move(pending.default_factory));
  }
  for (auto& [scheme, factory] : pending.scheme_specific_factories) {
    if (factory.is_valid()) {
      scheme_specific_factories_[scheme].Bind(std::move(factory));
    }
  }
}

URLLoaderFactoryBundle::~URLLoaderFactoryBundle() = default;

network::mojom::URLLoaderFactory* URLLoaderFactoryBundle::GetFactory(
    const GURL& url) {
  auto found = scheme_specific_factories_.find(url.scheme());
  if (found != scheme_specific_factories_.end()) {
    return found->second.get();
  }
  return default_factory_ ? default_factory_.get() : nullptr;
}

void URLLoaderFactoryBundle::CreateLoaderAndStart(
    mojo::PendingReceiver<network::mojom::URLLoader> loader,
    int32_t request_id,
    uint32_t options,
    const network::ResourceRequest& request,
    mojo::PendingRemote<network::mojom::URLLoaderClient> client,
    int32_t traffic_annotation) {
  network::mojom::URLLoaderFactory* factory = GetFactory(request.url);
  if (!factory) {
    // Through the client's pipe: the answer arrives as a task of its own.
    mojo::Remote<network::mojom::URLLoaderClient> answer(std::move(client));
    answer->OnComplete(
        network::mojom::URLLoaderCompletionStatus(net::ERR_UNKNOWN_URL_SCHEME));
    return;
  }
  factory->CreateLoaderAndStart(std::move(loader), request_id, options, request,
                                std::move(client), traffic_annotation);
}

void URLLoaderFactoryBundle::Clone(
    mojo::PendingReceiver<network::mojom::URLLoaderFactory> /*receiver*/) {}

}  // namespace blink
