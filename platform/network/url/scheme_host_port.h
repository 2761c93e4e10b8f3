#ifndef PLATFORM_NETWORK_URL_SCHEME_HOST_PORT_H_
#define PLATFORM_NETWORK_URL_SCHEME_HOST_PORT_H_

#include <cstdint>
#include <string>

#include "platform/network/url/gurl.h"

namespace url {

// The (scheme, host, port) triple of a URL with a host, the port made
// explicit: a URL without one gets its scheme's default (80 for http and
// ws, 443 for https and wss, 0 for any other scheme). Invalid for a URL
// without a host or with a port that is no number below 65536.
class SchemeHostPort {
 public:
  SchemeHostPort() = default;
  SchemeHostPort(std::string scheme, std::string host, uint16_t port);
  explicit SchemeHostPort(const GURL& url);

  bool IsValid() const { return !scheme_.empty() && !host_.empty(); }
  const std::string& scheme() const { return scheme_; }
  const std::string& host() const { return host_; }
  uint16_t port() const { return port_; }

  // "scheme://host[:port]/", the port left out when it is the scheme's
  // default; an empty URL when invalid.
  GURL GetURL() const;

  friend bool operator==(const SchemeHostPort&,
                         const SchemeHostPort&) = default;

 private:
  std::string scheme_;
  std::string host_;
  uint16_t port_ = 0;
};

// The default port of `scheme` as above.
uint16_t DefaultPortForScheme(const std::string& scheme);

}  // namespace url

#endif  // PLATFORM_NETWORK_URL_SCHEME_HOST_PORT_H_
