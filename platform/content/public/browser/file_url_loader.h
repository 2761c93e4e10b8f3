#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_FILE_URL_LOADER_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_FILE_URL_LOADER_H_

#include "platform/base/memory/scoped_refptr.h"
#include "platform/mojo/bindings/pending.h"
#include "platform/network/net/http/http_response_headers.h"
#include "platform/network/public/mojom/url_loader.h"

namespace content {

// The engine's own loader of "file" URLs: on a thread-pool sequence of its
// own it answers with a 200 head (the lines of `extra_response_headers`
// added, a Content-Type from the name or the first bytes), then streams the
// file through the body pipe, and completes with the three lengths equal to
// the body's. A Range header of one range gives those bytes as 206 with
// Content-Range; a malformed or unsatisfiable one completes with -328. A
// missing file or a directory completes with -6, a URL that names no file
// with -300. Owns itself until its pipes close or it completes.
void CreateFileURLLoaderBypassingSecurityChecks(
    const network::ResourceRequest& request,
    mojo::PendingReceiver<network::mojom::URLLoader> loader,
    mojo::PendingRemote<network::mojom::URLLoaderClient> client,
    scoped_refptr<net::HttpResponseHeaders> extra_response_headers);

// A factory of such loads for a frame's subresources, made on the current
// sequence; it owns itself until its last pipe closes.
mojo::PendingRemote<network::mojom::URLLoaderFactory>
CreateFileURLLoaderFactory();

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_FILE_URL_LOADER_H_
