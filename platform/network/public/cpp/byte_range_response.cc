/*
 * Supports serving part of a body of known size: ChooseByteRange turns a request's Range header
 * into an offset and length, and MarkPartialContent rewrites the response headers to describe that
 * slice.
 */
#include "platform/network/public/cpp/byte_range_response.h"

#include <string>
#include <vector>

#include "platform/network/net/http/http_byte_range.h"

namespace network {

ByteRangeChoice ChooseByteRange(const net::HttpRequestHeaders& headers,
                                uint64_t size) {
  ByteRangeChoice choice;
  choice.length = size;
  std::string value;
  if (!headers.GetHeader("Range", &value)) {
    return choice;
  }
  std::vector<net::HttpByteRange> ranges;
  // Several ranges are treated like a malformed one, since a choice holds just one slice.
  if (!net::HttpUtil::ParseRangeHeader(value, &ranges) || ranges.size() != 1 ||
      !ranges[0].ComputeBounds(static_cast<int64_t>(size))) {
    choice.satisfiable = false;
    return choice;
  }
  choice.partial = true;
  choice.first = static_cast<uint64_t>(ranges[0].first_byte_position());
  // Both positions are inclusive, hence the + 1: bytes 100 to 199 are 100 bytes.
  choice.length = static_cast<uint64_t>(ranges[0].last_byte_position() -
                                        ranges[0].first_byte_position() + 1);
  return choice;
}

void MarkPartialContent(const ByteRangeChoice& range,
                        uint64_t size,
                        scoped_refptr<net::HttpResponseHeaders>* headers) {
  if (!*headers) {
    *headers = base::MakeRefCounted<net::HttpResponseHeaders>("");
  }
  (*headers)->ReplaceStatusLine("HTTP/1.1 206 Partial Content");
  // The zero check keeps the unsigned subtraction from wrapping when first and length are both 0.
  // Otherwise, first 100 and length 100 give 199.
  const std::string last =
      range.length == 0 ? "*" : std::to_string(range.first + range.length - 1);
  (*headers)->AddHeader("Content-Range",
                        range.length == 0
                            ? "bytes */" + std::to_string(size)
                            : "bytes " + std::to_string(range.first) + "-" +
                                  last + "/" + std::to_string(size));
}

}  // namespace network
