#ifndef SRC_API_NET_NET_CONVERTERS_H_
#define SRC_API_NET_NET_CONVERTERS_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include "platform/network/net/base/auth.h"
#include "platform/network/public/mojom/url_loader.h"

// Converters of the URL loader's records for its events; each object is
// made in the current context.

namespace vireo {

// `{statusCode, statusMessage, httpVersion, headers, rawHeaders, mimeType,
// charset}`; `rawHeaders` lists `{key, value}` in the order received.
v8::Local<v8::Value> ConvertResponseHeadToV8(
    v8::Isolate* isolate,
    const network::mojom::URLResponseHead& head);

// `{statusCode, method, url, referrer}` of where a redirect leads.
v8::Local<v8::Value> ConvertRedirectInfoToV8(v8::Isolate* isolate,
                                             const net::RedirectInfo& info);

// `{isProxy, scheme, host, port, realm}` of who asks for credentials.
v8::Local<v8::Value> ConvertAuthChallengeToV8(
    v8::Isolate* isolate,
    const net::AuthChallengeInfo& info);

}  // namespace vireo

#endif  // SRC_API_NET_NET_CONVERTERS_H_
