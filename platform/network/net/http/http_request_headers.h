#ifndef PLATFORM_NETWORK_NET_HTTP_HTTP_REQUEST_HEADERS_H_
#define PLATFORM_NETWORK_NET_HTTP_HTTP_REQUEST_HEADERS_H_

#include <string>
#include <string_view>
#include <vector>

namespace net {

// The headers of a request: unique names (compared without letter case) in
// the order they were first set.
class HttpRequestHeaders {
 public:
  struct HeaderKeyValuePair {
    std::string key;
    std::string value;
  };

  // Replaces the value of a header already present, keeping its place.
  void SetHeader(std::string_view name, std::string_view value);
  // Sets the header only when it is not there yet.
  void SetHeaderIfMissing(std::string_view name, std::string_view value);
  bool GetHeader(std::string_view name, std::string* value) const;
  bool HasHeader(std::string_view name) const;
  void RemoveHeader(std::string_view name);
  // Sets every header of `other` here.
  void MergeFrom(const HttpRequestHeaders& other);
  bool IsEmpty() const { return headers_.empty(); }
  const std::vector<HeaderKeyValuePair>& GetHeaderVector() const {
    return headers_;
  }

 private:
  std::vector<HeaderKeyValuePair> headers_;
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_HTTP_HTTP_REQUEST_HEADERS_H_
