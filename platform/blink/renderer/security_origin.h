#ifndef PLATFORM_BLINK_RENDERER_SECURITY_ORIGIN_H_
#define PLATFORM_BLINK_RENDERER_SECURITY_ORIGIN_H_

#include <string>
#include <string_view>

#include "platform/network/url/gurl.h"

namespace blink {

// What a document's URL makes of its origin, as the renderer's scheme
// registry says: the engine's own standard schemes and those the embedder
// registered standard give a tuple origin, every other scheme an opaque
// one.

// "scheme://host[:port]" ("file://" for files), or "null" when opaque.
std::string SerializedOriginOf(const GURL& url);

// Whether a document at `url` is a secure context: its origin is a tuple
// one of a secure scheme (https, wss, file, or one registered secure) or of
// a loopback host.
bool IsSecureContextUrl(const GURL& url);

// Whether a page's fetch may load `scheme`: http(s), data, or a scheme
// registered CORS-enabled.
bool SchemeAllowsFetch(std::string_view scheme);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_SECURITY_ORIGIN_H_
