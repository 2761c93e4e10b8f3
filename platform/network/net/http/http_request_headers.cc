/*
 * Keeps a request's headers in one vector that is searched in order, ignoring letter case. Setting
 * a header overwrites the entry found or appends a new one, which keeps names unique. Merging goes
 * through the same setter, so on a clash the merged-in value wins.
 */
#include "platform/network/net/http/http_request_headers.h"

#include "platform/base/strings/string_util.h"

namespace net {

void HttpRequestHeaders::SetHeader(std::string_view name,
                                   std::string_view value) {
  for (HeaderKeyValuePair& header : headers_) {
    if (base::EqualsCaseInsensitiveASCII(header.key, name)) {
      // The key keeps its first spelling: setting "accept" over "Accept" changes the value alone.
      header.value = std::string(value);
      return;
    }
  }
  headers_.push_back({std::string(name), std::string(value)});
}

void HttpRequestHeaders::SetHeaderIfMissing(std::string_view name,
                                            std::string_view value) {
  if (!HasHeader(name)) {
    headers_.push_back({std::string(name), std::string(value)});
  }
}

bool HttpRequestHeaders::GetHeader(std::string_view name,
                                   std::string* value) const {
  for (const HeaderKeyValuePair& header : headers_) {
    if (base::EqualsCaseInsensitiveASCII(header.key, name)) {
      *value = header.value;
      return true;
    }
  }
  // `*value` is left untouched when the header is absent, so callers must test the result.
  return false;
}

bool HttpRequestHeaders::HasHeader(std::string_view name) const {
  std::string value;
  return GetHeader(name, &value);
}

void HttpRequestHeaders::RemoveHeader(std::string_view name) {
  std::erase_if(headers_, [name](const HeaderKeyValuePair& header) {
    return base::EqualsCaseInsensitiveASCII(header.key, name);
  });
}

void HttpRequestHeaders::MergeFrom(const HttpRequestHeaders& other) {
  for (const HeaderKeyValuePair& header : other.headers_) {
    SetHeader(header.key, header.value);
  }
}

}  // namespace net
