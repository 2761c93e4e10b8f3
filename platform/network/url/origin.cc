/*
 * Copies an origin's parts out of a parsed URL and writes them as text; a URL that fails a check
 * yields the default origin.
 */
#include "platform/network/url/origin.h"

namespace url {

// static
Origin Origin::Create(const GURL& url) {
  Origin origin;
  if (!url.is_valid()) {
    return origin;
  }
  const bool file = url.SchemeIs("file");
  if (!file && url.host().empty()) {
    return origin;
  }
  origin.opaque_ = false;
  origin.scheme_ = url.scheme();
  origin.host_ = file ? std::string() : url.host();
  origin.port_ = file ? std::string() : url.port();
  return origin;
}

std::string Origin::Serialize() const {
  if (opaque_) {
    return "null";
  }
  std::string text = scheme_ + "://" + host_;
  if (!port_.empty()) {
    text += ":" + port_;
  }
  return text;
}

}  // namespace url
