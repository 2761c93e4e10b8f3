#ifndef PLATFORM_BLINK_RENDERER_CROSS_ORIGIN_READS_H_
#define PLATFORM_BLINK_RENDERER_CROSS_ORIGIN_READS_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/network/net/http/http_request_headers.h"
#include "platform/network/public/mojom/url_loader.h"
#include "platform/network/url/gurl.h"

namespace blink {

// A page's request mode ("same-origin", "no-cors", "cors") and
// credentials mode ("omit", "same-origin", "include") as the network
// numbers them; none for any other text.
std::optional<int32_t> RequestModeFromString(std::string_view mode);
std::optional<int32_t> CredentialsModeFromString(std::string_view mode);

// A "no-cors" request sends no more than a plain form could: a
// safelisted method, and only the safelisted headers (the rest dropped).
bool IsNoCorsMethod(std::string_view method);
void KeepNoCorsHeaders(net::HttpRequestHeaders* headers);

// Whether a page may read the header `name` of a response with `head`:
// never a Set-Cookie; of another origin's CORS response only the
// safelisted names and those the server exposed.
bool IsReadableResponseHeader(const network::mojom::URLResponseHead& head,
                              std::string_view name);

// Whether a "no-cors" load by a document at `document_url` ended at
// another origin's http(s) URL: then nothing of its response shows.
bool IsOpaqueNoCorsResponse(const GURL& document_url, const GURL& final_url);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_CROSS_ORIGIN_READS_H_
