#ifndef PLATFORM_NETWORK_PUBLIC_CPP_BYTE_RANGE_RESPONSE_H_
#define PLATFORM_NETWORK_PUBLIC_CPP_BYTE_RANGE_RESPONSE_H_

#include <cstdint>
#include <optional>

#include "platform/base/memory/scoped_refptr.h"
#include "platform/network/net/http/http_request_headers.h"
#include "platform/network/net/http/http_response_headers.h"

namespace network {

// The part of a body of `size` bytes a request asks for.
struct ByteRangeChoice {
  // False when a Range header is there but malformed, names more than one
  // range, or no byte of its range lies in the body.
  bool satisfiable = true;
  bool partial = false;  // A Range header chose the bytes.
  uint64_t first = 0;
  uint64_t length = 0;
};
ByteRangeChoice ChooseByteRange(const net::HttpRequestHeaders& headers,
                                uint64_t size);

// Marks `*headers` (made when null) as the partial answer
// "206 Partial Content" with its Content-Range.
void MarkPartialContent(const ByteRangeChoice& range,
                        uint64_t size,
                        scoped_refptr<net::HttpResponseHeaders>* headers);

}  // namespace network

#endif  // PLATFORM_NETWORK_PUBLIC_CPP_BYTE_RANGE_RESPONSE_H_
