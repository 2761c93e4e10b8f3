#ifndef PLATFORM_NETWORK_PUBLIC_CPP_CORS_CORS_H_
#define PLATFORM_NETWORK_PUBLIC_CPP_CORS_CORS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/network/net/http/http_request_headers.h"
#include "platform/network/public/mojom/cors.h"
#include "platform/network/url/gurl.h"
#include "platform/network/url/origin.h"

namespace net {
class HttpResponseHeaders;
}  // namespace net

namespace network::cors {

namespace header_names {
inline constexpr char kAccessControlAllowCredentials[] =
    "Access-Control-Allow-Credentials";
inline constexpr char kAccessControlAllowHeaders[] =
    "Access-Control-Allow-Headers";
inline constexpr char kAccessControlAllowMethods[] =
    "Access-Control-Allow-Methods";
inline constexpr char kAccessControlAllowOrigin[] =
    "Access-Control-Allow-Origin";
inline constexpr char kAccessControlExposeHeaders[] =
    "Access-Control-Expose-Headers";
inline constexpr char kAccessControlMaxAge[] = "Access-Control-Max-Age";
inline constexpr char kAccessControlRequestHeaders[] =
    "Access-Control-Request-Headers";
inline constexpr char kAccessControlRequestMethod[] =
    "Access-Control-Request-Method";
}  // namespace header_names

// The origin as the Origin header and Access-Control-Allow-Origin write
// it: "null" for an opaque origin and for files, whose documents share no
// origin with one another's servers.
std::string OriginHeaderValue(const url::Origin& origin);

// Whether `url` is of `origin` (never for an opaque origin).
bool IsSameOrigin(const url::Origin& origin, const GURL& url);

// GET, HEAD and POST, as written (methods match by their bytes).
bool IsCorsSafelistedMethod(std::string_view method);

// Whether a page may send `name: value` to another origin without asking
// first: Accept, Accept-Language, Content-Language, Content-Type (of the
// three form types) and a simple Range, each at most 128 bytes.
bool IsCorsSafelistedHeader(std::string_view name, std::string_view value);

// The names of `headers` that need a preflight, lower-cased and sorted.
std::vector<std::string> CorsUnsafeRequestHeaderNames(
    const net::HttpRequestHeaders& headers);

// Whether a request of `method` with `headers` asks another origin first.
bool NeedsPreflight(std::string_view method,
                    const net::HttpRequestHeaders& headers);

// The response headers every page may read of another origin's response.
bool IsCorsSafelistedResponseHeader(std::string_view name);

// The CORS check of a response (or of a preflight's answer, which fails
// with the preflight's codes): the allowed origin must be "*" or
// `origin_header` itself, and with credentials sent the response must
// allow them. None when the response passes.
std::optional<mojom::CorsErrorStatus> CheckAccess(
    const net::HttpResponseHeaders& headers,
    std::string_view origin_header,
    int32_t credentials_mode,
    bool for_preflight);

// The lower-cased names of `headers` a page may read besides the
// safelisted ones: those listed in Access-Control-Expose-Headers, or every
// name for "*" when no credentials went.
std::vector<std::string> ExposedHeaderNames(
    const net::HttpResponseHeaders& headers,
    int32_t credentials_mode);

// A short text of `status` for the journal and the page's console.
std::string DescribeError(const mojom::CorsErrorStatus& status);

}  // namespace network::cors

#endif  // PLATFORM_NETWORK_PUBLIC_CPP_CORS_CORS_H_
