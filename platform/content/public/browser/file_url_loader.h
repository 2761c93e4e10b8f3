#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_FILE_URL_LOADER_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_FILE_URL_LOADER_H_

#include <memory>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/public/cpp/url_loader_link.h"
#include "platform/network/public/mojom/url_loader.h"

namespace content {

// The engine's loader of a "file" URL that names a file on disk: on a
// thread-pool sequence of its own, it streams the file (or the one byte
// range a Range header asks for, as 206 with Content-Range) into the body
// pipe, typed by the file's name or by sniffing. A directory or a missing
// file gives -6, a malformed or unsatisfiable range -328. The client hears
// of it in tasks on the calling sequence; `extra_response_headers` (may be
// null) is the head's header set, with Content-Type added. No access
// check is made.
std::unique_ptr<network::mojom::URLLoader>
CreateFileURLLoaderBypassingSecurityChecks(
    const network::ResourceRequest& request,
    network::mojom::URLLoaderClient* client,
    scoped_refptr<net::HttpResponseHeaders> extra_response_headers);

// As above, for a load whose requester is joined already; runs on the
// calling sequence, which may block, and answers through `link`.
void StartFileURLLoad(const network::ResourceRequest& request,
                      scoped_refptr<network::URLLoaderLink> link,
                      scoped_refptr<net::HttpResponseHeaders> headers);

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_FILE_URL_LOADER_H_
