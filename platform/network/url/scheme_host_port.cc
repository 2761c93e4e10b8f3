/*
 * Builds the triple from given parts or from a parsed URL, and turns it back into a URL; both
 * constructors leave the fields at their defaults when a check fails.
 */
#include "platform/network/url/scheme_host_port.h"

#include <charconv>
#include <utility>

namespace url {

uint16_t DefaultPortForScheme(const std::string& scheme) {
  if (scheme == "http" || scheme == "ws") {
    return 80;
  }
  if (scheme == "https" || scheme == "wss") {
    return 443;
  }
  return 0;
}

SchemeHostPort::SchemeHostPort(std::string scheme,
                               std::string host,
                               uint16_t port)
    : scheme_(std::move(scheme)), host_(std::move(host)), port_(port) {
  // Resetting the port as well makes a refused triple compare equal to a default one.
  if (scheme_.empty() || host_.empty()) {
    *this = SchemeHostPort();
  }
}

SchemeHostPort::SchemeHostPort(const GURL& url) {
  if (!url.is_valid() || url.host().empty()) {
    return;
  }
  uint16_t port = DefaultPortForScheme(url.scheme());
  const std::string& text = url.port();
  if (!text.empty()) {
    // Without port text the scheme's default stays. "65536" fails as out of range, and the end
    // check refuses trailing characters.
    auto [end, status] =
        std::from_chars(text.data(), text.data() + text.size(), port);
    if (status != std::errc() || end != text.data() + text.size()) {
      return;
    }
  }
  scheme_ = url.scheme();
  host_ = url.host();
  port_ = port;
}

GURL SchemeHostPort::GetURL() const {
  if (!IsValid()) {
    return GURL();
  }
  std::string spec = scheme_ + "://" + host_;
  if (port_ != DefaultPortForScheme(scheme_)) {
    spec += ":" + std::to_string(port_);
  }
  return GURL(spec + "/");
}

}  // namespace url
