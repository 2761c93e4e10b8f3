#ifndef SRC_NET_ARCHIVE_FILE_URL_LOADER_H_
#define SRC_NET_ARCHIVE_FILE_URL_LOADER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/mojo/bindings/receiver.h"
#include "platform/mojo/bindings/remote.h"
#include "platform/mojo/core/data_pipe.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/public/mojom/url_loader.h"

namespace mojo {
class DataPipeProducer;
}  // namespace mojo

namespace vireo {

// Serves a "file" URL. A path that runs into a packed archive is answered
// with the bytes of the entry inside it, streamed through the body pipe;
// when the archive carries a record for the entry, each block is checked
// before any byte of it is written. Any other path (the archive file
// itself among them) goes to the engine's own file loader. A Range header
// of one range gives those bytes as "206 Partial Content" with its
// Content-Range.
class ArchiveFileUrlLoader : public network::mojom::URLLoader {
 public:
  ArchiveFileUrlLoader(const ArchiveFileUrlLoader&) = delete;
  ArchiveFileUrlLoader& operator=(const ArchiveFileUrlLoader&) = delete;

  // Starts the load on a new thread-pool sequence that may block, and
  // nothing else here; the pipes are bound there. Closing the loader pipe
  // drops the load. `extra_response_headers` (may be null) becomes the
  // head's header set, with Content-Type added.
  static void Create(
      const network::ResourceRequest& request,
      mojo::PendingReceiver<network::mojom::URLLoader> loader,
      mojo::PendingRemote<network::mojom::URLLoaderClient> client,
      scoped_refptr<net::HttpResponseHeaders> extra_response_headers);

  // network::mojom::URLLoader: the loader never redirects, and one file
  // read has no priority to change.
  void FollowRedirect(const std::vector<std::string>&,
                      const net::HttpRequestHeaders&,
                      const net::HttpRequestHeaders&,
                      const std::optional<GURL>&) override {}
  void SetPriority(int32_t, int32_t) override {}

 private:
  ArchiveFileUrlLoader();
  ~ArchiveFileUrlLoader() override;

  static void Begin(network::ResourceRequest request,
                    mojo::PendingReceiver<network::mojom::URLLoader> loader,
                    mojo::PendingRemote<network::mojom::URLLoaderClient> client,
                    scoped_refptr<net::HttpResponseHeaders> headers);
  void Start(mojo::PendingReceiver<network::mojom::URLLoader> loader,
             mojo::PendingRemote<network::mojom::URLLoaderClient> client,
             const network::ResourceRequest& request,
             const base::FilePath& path,
             const base::FilePath& archive_path,
             const base::FilePath& inner_path,
             scoped_refptr<net::HttpResponseHeaders> headers);
  void HandleReceiverDisconnect();
  void FinishWithError(int error);
  void HandleBodyWritten(mojo::MojoResult result);
  void DeleteIfUnbound();

  std::unique_ptr<mojo::DataPipeProducer> producer_;
  mojo::Receiver<network::mojom::URLLoader> receiver_{this};
  mojo::Remote<network::mojom::URLLoaderClient> client_;
  uint64_t total_body_length_ = 0;
  base::WeakPtrFactory<ArchiveFileUrlLoader> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_NET_ARCHIVE_FILE_URL_LOADER_H_
