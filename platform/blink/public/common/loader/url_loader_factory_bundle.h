#ifndef PLATFORM_BLINK_PUBLIC_COMMON_LOADER_URL_LOADER_FACTORY_BUNDLE_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_LOADER_URL_LOADER_FACTORY_BUNDLE_H_

#include <map>
#include <memory>
#include <string>

#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/network/public/mojom/url_loader.h"
#include "platform/network/url/gurl.h"

namespace blink {

// The factories a frame's subresources load through, as the browser hands
// them over at commit: one per scheme the network does not serve, and the
// default one (the frame's network factory) for the rest.
struct PendingURLLoaderFactoryBundle {
  using SchemeMap =
      std::map<std::string,
               mojo::PendingRemote<network::mojom::URLLoaderFactory>>;

  PendingURLLoaderFactoryBundle();
  PendingURLLoaderFactoryBundle(PendingURLLoaderFactoryBundle&&);
  PendingURLLoaderFactoryBundle& operator=(PendingURLLoaderFactoryBundle&&);
  ~PendingURLLoaderFactoryBundle();

  mojo::PendingRemote<network::mojom::URLLoaderFactory> default_factory;
  SchemeMap scheme_specific_factories;
};

// The bound bundle: a factory that starts each load on its scheme's
// factory, else on the default one; a data URL without a factory of its
// own is answered here. A load no factory serves completes with
// ERR_UNKNOWN_URL_SCHEME in a later task. Lives on the sequence that made
// it.
class URLLoaderFactoryBundle : public network::mojom::URLLoaderFactory {
 public:
  explicit URLLoaderFactoryBundle(PendingURLLoaderFactoryBundle pending);
  URLLoaderFactoryBundle(const URLLoaderFactoryBundle&) = delete;
  URLLoaderFactoryBundle& operator=(const URLLoaderFactoryBundle&) = delete;
  ~URLLoaderFactoryBundle() override;

  // The factory a load of `url` starts on; null when none serves it (a
  // data URL then answers in place).
  network::mojom::URLLoaderFactory* GetFactory(const GURL& url);

  // network::mojom::URLLoaderFactory:
  void CreateLoaderAndStart(
      mojo::PendingReceiver<network::mojom::URLLoader> loader,
      int32_t request_id,
      uint32_t options,
      const network::ResourceRequest& request,
      mojo::PendingRemote<network::mojom::URLLoaderClient> client,
      int32_t traffic_annotation) override;
  // Clones are not handed out: the receiver closes.
  void Clone(mojo::PendingReceiver<network::mojom::URLLoaderFactory> receiver)
      override;

 private:
  mojo::Remote<network::mojom::URLLoaderFactory> default_factory_;
  std::map<std::string, mojo::Remote<network::mojom::URLLoaderFactory>>
      scheme_specific_factories_;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_LOADER_URL_LOADER_FACTORY_BUNDLE_H_
