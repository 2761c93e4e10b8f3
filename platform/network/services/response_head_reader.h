#ifndef PLATFORM_NETWORK_SERVICES_RESPONSE_HEAD_READER_H_
#define PLATFORM_NETWORK_SERVICES_RESPONSE_HEAD_READER_H_

#include <string_view>

#include "platform/network/public/mojom/url_loader.h"

namespace network {

// Reads a response head as it came from a server (status line, header
// lines, each ended by "\r\n" or "\n") into `head`: the headers, the MIME
// type and charset of Content-Type (lower case) and Content-Length. False,
// `head` then unchanged, when the first line is no HTTP status line or a
// header line has no name (": value").
bool ReadResponseHead(std::string_view raw, mojom::URLResponseHead* head);
// The same with `headers` already read from `raw` (null: read here).
bool ReadResponseHead(std::string_view raw,
                      scoped_refptr<net::HttpResponseHeaders> headers,
                      mojom::URLResponseHead* head);

}  // namespace network

#endif  // PLATFORM_NETWORK_SERVICES_RESPONSE_HEAD_READER_H_
