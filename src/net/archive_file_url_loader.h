#ifndef SRC_NET_ARCHIVE_FILE_URL_LOADER_H_
#define SRC_NET_ARCHIVE_FILE_URL_LOADER_H_

#include <cstdint>
#include <memory>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/mojo/core/data_pipe.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/public/cpp/url_loader_link.h"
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
class ArchiveFileUrlLoader {
 public:
  ArchiveFileUrlLoader(const ArchiveFileUrlLoader&) = delete;
  ArchiveFileUrlLoader& operator=(const ArchiveFileUrlLoader&) = delete;

  // Starts the load on a new thread-pool sequence that may block, and
  // nothing else here. The client hears of it in tasks of its own on the
  // calling sequence; destroying the returned loader drops the load.
  // `extra_response_headers` (may be null) becomes the head's header set,
  // with Content-Type added.
  static std::unique_ptr<network::mojom::URLLoader> Create(
      const network::ResourceRequest& request,
      network::mojom::URLLoaderClient* client,
      scoped_refptr<net::HttpResponseHeaders> extra_response_headers);

 private:
  explicit ArchiveFileUrlLoader(scoped_refptr<network::URLLoaderLink> client);
  ~ArchiveFileUrlLoader();

  static void Begin(network::ResourceRequest request,
                    scoped_refptr<network::URLLoaderLink> client,
                    scoped_refptr<net::HttpResponseHeaders> headers);
  void Start(const network::ResourceRequest& request,
             const base::FilePath& path,
             const base::FilePath& archive_path,
             const base::FilePath& inner_path,
             scoped_refptr<net::HttpResponseHeaders> headers);
  void HandleReceiverDisconnect();
  void FinishWithError(int error);
  void HandleBodyWritten(mojo::MojoResult result);
  void DeleteIfUnbound();

  std::unique_ptr<mojo::DataPipeProducer> producer_;
  bool receiver_bound_ = false;
  scoped_refptr<network::URLLoaderLink> client_;
  uint64_t total_body_length_ = 0;
  base::WeakPtrFactory<ArchiveFileUrlLoader> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_NET_ARCHIVE_FILE_URL_LOADER_H_
