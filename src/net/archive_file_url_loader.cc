#include "src/net/archive_file_url_loader.h"

#include <utility>

#include "platform/content/public/browser/file_url_loader.h"

namespace vireo {

// static
void ArchiveFileUrlLoader::Create(
    const network::ResourceRequest& request,
    mojo::PendingReceiver<network::mojom::URLLoader> loader,
    mojo::PendingRemote<network::mojom::URLLoaderClient> client,
    scoped_refptr<net::HttpResponseHeaders> extra_response_headers) {
  content::CreateFileURLLoaderBypassingSecurityChecks(
      request, std::move(loader), std::move(client),
      std::move(extra_response_headers));
}

}  // namespace vireo
