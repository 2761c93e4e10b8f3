#ifndef PLATFORM_NETWORK_NET_BASE_DATA_URL_H_
#define PLATFORM_NETWORK_NET_BASE_DATA_URL_H_

#include <string>

#include "platform/network/url/gurl.h"

namespace net {

// "data:[type][;charset=...][;base64],payload" read apart.
class DataURL {
 public:
  // The payload, percent-decoded (and base64-decoded with ";base64"),
  // and its type ("text/plain" when none is written) and charset; false
  // when `url` is not a well-formed data URL.
  static bool Parse(const GURL& url,
                    std::string* mime_type,
                    std::string* charset,
                    std::string* data);
};

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_BASE_DATA_URL_H_
