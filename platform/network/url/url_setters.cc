/*
 * Changes one component by passing the URL's spec through the parser's setter and parsing the
 * result anew, giving back the original URL when a step fails.
 */
#include "platform/network/url/url_setters.h"

#include <cstdint>
#include <string>

#include "platform/network/url/parser/url_parser.h"

namespace url {

GURL SetUrlComponent(const GURL& url,
                     UrlComponent component,
                     std::string_view value) {
  if (!url.is_valid()) {
    return url;
  }
  uint8_t* out = nullptr;
  size_t out_len = 0;
  // The cast needs UrlComponent's values to match the numbers of VireoUrlSetter.
  if (!vireo_url_set(reinterpret_cast<const uint8_t*>(url.spec().data()),
                     url.spec().size(), static_cast<uint32_t>(component),
                     reinterpret_cast<const uint8_t*>(value.data()),
                     value.size(), &out, &out_len)) {
    return url;
  }
  // Copied before the free call, which ends the life of these bytes.
  const std::string spec(reinterpret_cast<const char*>(out), out_len);
  vireo_url_free(out, out_len);
  GURL result(spec);
  return result.is_valid() ? result : url;
}

}  // namespace url
