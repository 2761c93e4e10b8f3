#ifndef PLATFORM_NETWORK_URL_ORIGIN_H_
#define PLATFORM_NETWORK_URL_ORIGIN_H_

#include <string>

#include "platform/network/url/gurl.h"

namespace url {

// The security origin of a URL: scheme, host and port for URLs with an
// authority (and for file URLs, with an empty host), opaque for every
// other URL (data:, about:, invalid ones).
class Origin {
 public:
  // An opaque origin.
  Origin() = default;
  static Origin Create(const GURL& url);

  bool opaque() const { return opaque_; }
  // Empty for an opaque origin.
  const std::string& scheme() const { return scheme_; }
  const std::string& host() const { return host_; }
  // "scheme://host[:port]", "file://" for files, "null" when opaque.
  std::string Serialize() const;

 private:
  bool opaque_ = true;
  std::string scheme_;
  std::string host_;
  std::string port_;
};

}  // namespace url

#endif  // PLATFORM_NETWORK_URL_ORIGIN_H_
