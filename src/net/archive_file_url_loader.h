#ifndef SRC_NET_ARCHIVE_FILE_URL_LOADER_H_
#define SRC_NET_ARCHIVE_FILE_URL_LOADER_H_

#include "platform/base/memory/scoped_refptr.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/public/mojom/url_loader.h"

namespace vireo {

// Serves one "file" URL, reading through a packed application archive when
// its path leads into one.
// TODO: reads from inside archives with their block checks and byte
// ranges; until then every path is served by the engine's file loader.
class ArchiveFileUrlLoader {
 public:
  // `extra_response_headers` may be null; its lines join the head.
  static void Create(
      const network::ResourceRequest& request,
      mojo::PendingReceiver<network::mojom::URLLoader> loader,
      mojo::PendingRemote<network::mojom::URLLoaderClient> client,
      scoped_refptr<net::HttpResponseHeaders> extra_response_headers);
};

}  // namespace vireo

#endif  // SRC_NET_ARCHIVE_FILE_URL_LOADER_H_
