#ifndef SRC_BROWSER_URL_LOADER_NETWORK_OBSERVER_H_
#define SRC_BROWSER_URL_LOADER_NETWORK_OBSERVER_H_

#include <cstdint>

#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/receiver_set.h"
#include "platform/network/public/mojom/url_loader.h"

namespace vireo {

// Answers, in the browser, the questions of the loads of a child whose
// loader factory names it. Its owner sets the child's process id once it is
// known. Nothing is answered yet: a certificate error fails its load, a
// client-certificate request and an authentication challenge go on
// without. Lives on the UI thread.
class UrlLoaderNetworkObserver
    : public network::mojom::URLLoaderNetworkServiceObserver {
 public:
  UrlLoaderNetworkObserver();
  UrlLoaderNetworkObserver(const UrlLoaderNetworkObserver&) = delete;
  UrlLoaderNetworkObserver& operator=(const UrlLoaderNetworkObserver&) = delete;
  ~UrlLoaderNetworkObserver() override;

  // A new pipe to this observer, for a factory's parameters; it closes
  // when this goes.
  mojo::PendingRemote<network::mojom::URLLoaderNetworkServiceObserver> Bind();

  void set_process_id(int32_t process_id) { process_id_ = process_id; }
  int32_t process_id() const { return process_id_; }

  // network::mojom::URLLoaderNetworkServiceObserver:
  void Clone(
      mojo::PendingReceiver<network::mojom::URLLoaderNetworkServiceObserver>
          listener) override;

 private:
  int32_t process_id_ = 0;
  mojo::ReceiverSet<network::mojom::URLLoaderNetworkServiceObserver> receivers_;
};

}  // namespace vireo

#endif  // SRC_BROWSER_URL_LOADER_NETWORK_OBSERVER_H_
