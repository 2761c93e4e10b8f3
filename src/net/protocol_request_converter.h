#ifndef SRC_NET_PROTOCOL_REQUEST_CONVERTER_H_
#define SRC_NET_PROTOCOL_REQUEST_CONVERTER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include "platform/network/public/mojom/url_loader.h"

namespace vireo {

// The request as a handler sees it: method, url, referrer, headers (name
// to value) and, with a body, uploadData (one {bytes} or {file} per
// element). In the current context.
v8::Local<v8::Value> ConvertProtocolRequestToV8(
    v8::Isolate* isolate,
    const network::ResourceRequest& request);

}  // namespace vireo

#endif  // SRC_NET_PROTOCOL_REQUEST_CONVERTER_H_
