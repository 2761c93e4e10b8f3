#ifndef PLATFORM_NETWORK_URL_URL_SETTERS_H_
#define PLATFORM_NETWORK_URL_URL_SETTERS_H_

#include <string_view>

#include "platform/network/url/gurl.h"

namespace url {

// The components a page's URL object may set.
enum class UrlComponent {
  kProtocol = 1,
  kUsername,
  kPassword,
  kHost,
  kHostname,
  kPort,
  kPathname,
  kSearch,
  kHash,
};

// `url` (valid) with `component` set to `value` by the URL API's rules
// for that setter; a value the component refuses gives `url` back as it
// was. The result is read again as a GURL, so registered standard schemes
// keep their canonical form.
GURL SetUrlComponent(const GURL& url,
                     UrlComponent component,
                     std::string_view value);

}  // namespace url

#endif  // PLATFORM_NETWORK_URL_URL_SETTERS_H_
