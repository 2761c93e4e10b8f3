#ifndef PLATFORM_NETWORK_NET_BASE_MIME_SNIFFER_H_
#define PLATFORM_NETWORK_NET_BASE_MIME_SNIFFER_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/network/url/gurl.h"

namespace net {

// The most bytes a sniff looks at.
inline constexpr size_t kMaxBytesToSniff = 1024;

enum class ForceSniffFileUrlsForHtml {
  kDisabled,
  kEnabled,
};

// Guesses a body's type from its first bytes: HTML, XML, images and other
// formats with a signature, then plain text or "application/octet-stream"
// by whether the bytes look binary. `type_hint` is the type the response
// claims (may be empty). Always gives a type; true.
bool SniffMimeType(std::string_view content,
                   const GURL& url,
                   const std::string& type_hint,
                   ForceSniffFileUrlsForHtml force_sniff_file_url_for_html,
                   std::string* result);

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_BASE_MIME_SNIFFER_H_
