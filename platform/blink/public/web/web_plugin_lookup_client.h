#ifndef PLATFORM_BLINK_PUBLIC_WEB_WEB_PLUGIN_LOOKUP_CLIENT_H_
#define PLATFORM_BLINK_PUBLIC_WEB_WEB_PLUGIN_LOOKUP_CLIENT_H_

#include <string>

namespace blink {

// The embedder's answer which plugin shows a frame's embedded content.
class WebPluginLookupClient {
 public:
  virtual ~WebPluginLookupClient() = default;
  // The MIME type a plugin serves `url` (absolute) with, given the
  // element's `mime_type` (may be empty); empty when no plugin does.
  virtual std::string FindPluginMimeType(const std::string& url,
                                         const std::string& mime_type) = 0;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_PUBLIC_WEB_WEB_PLUGIN_LOOKUP_CLIENT_H_
