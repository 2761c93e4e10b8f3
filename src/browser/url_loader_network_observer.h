#ifndef SRC_BROWSER_URL_LOADER_NETWORK_OBSERVER_H_
#define SRC_BROWSER_URL_LOADER_NETWORK_OBSERVER_H_

#include <cstdint>

#include "platform/network/public/mojom/url_loader.h"

namespace vireo {

// Answers, in the browser, the questions of the loads of a child whose
// loader factory names it. Its owner sets the child's process id once it is
// known. No load asks yet: an authentication challenge would be cancelled.
// Lives on the UI thread.
class UrlLoaderNetworkObserver
    : public network::mojom::URLLoaderNetworkServiceObserver {
 public:
  UrlLoaderNetworkObserver();
  UrlLoaderNetworkObserver(const UrlLoaderNetworkObserver&) = delete;
  UrlLoaderNetworkObserver& operator=(const UrlLoaderNetworkObserver&) = delete;
  ~UrlLoaderNetworkObserver() override;

  // The slot value for a factory's parameters; valid while this lives.
  network::mojom::URLLoaderNetworkServiceObserver* Bind() { return this; }

  void set_process_id(int32_t process_id) { process_id_ = process_id; }
  int32_t process_id() const { return process_id_; }

 private:
  int32_t process_id_ = 0;
};

}  // namespace vireo

#endif  // SRC_BROWSER_URL_LOADER_NETWORK_OBSERVER_H_
