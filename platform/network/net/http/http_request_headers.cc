#include "platform/network/net/http/http_request_headers.h"

#include "platform/base/strings/string_util.h"

namespace net {

void HttpRequestHeaders::SetHeader(std::string_view name,
                                   std::string_view value) {
  for (HeaderKeyValuePair& header : headers_) {
    if (base::EqualsCaseInsensitiveASCII(header.key, name)) {
      header.value = std::string(value);
      return;
    }
  }
  headers_.push_back({std::string(name), std::string(value)});
}

bool HttpRequestHeaders::GetHeader(std::string_view name,
                                   std::string* value) const {
  for (const HeaderKeyValuePair& header : headers_) {
    if (base::EqualsCaseInsensitiveASCII(header.key, name)) {
      *value = header.value;
      return true;
    }
  }
  return false;
}

}  // namespace net
