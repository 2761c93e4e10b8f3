#ifndef SRC_BROWSER_PROCESS_GUARDED_FILE_LOADER_FACTORY_H_
#define SRC_BROWSER_PROCESS_GUARDED_FILE_LOADER_FACTORY_H_

#include <cstdint>

#include "platform/mojo/bindings/pending.h"
#include "platform/network/public/cpp/self_deleting_url_loader_factory.h"

namespace vireo {

// Serves local files to one renderer process, but only the URLs the
// security policy lets that process request; others complete with -10.
// Owns itself.
class ProcessGuardedFileLoaderFactory
    : public network::SelfDeletingURLLoaderFactory {
 public:
  static mojo::PendingRemote<network::mojom::URLLoaderFactory> Create(
      int32_t render_process_id);

  void CreateLoaderAndStart(
      mojo::PendingReceiver<network::mojom::URLLoader> loader,
      int32_t request_id,
      uint32_t options,
      const network::ResourceRequest& request,
      mojo::PendingRemote<network::mojom::URLLoaderClient> client,
      int32_t traffic_annotation) override;

 private:
  ProcessGuardedFileLoaderFactory(
      mojo::PendingReceiver<network::mojom::URLLoaderFactory> receiver,
      int32_t render_process_id);

  const int32_t render_process_id_;
};

}  // namespace vireo

#endif  // SRC_BROWSER_PROCESS_GUARDED_FILE_LOADER_FACTORY_H_
