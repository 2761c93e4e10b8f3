#ifndef PLATFORM_CONTENT_PUBLIC_COMMON_USER_AGENT_H_
#define PLATFORM_CONTENT_PUBLIC_COMMON_USER_AGENT_H_

#include <string>
#include <string_view>

namespace embedder_support {

// The operating system and processor as the user agent names them, for
// example "X11; Linux x86_64".
std::string GetOsCpuDescription();

// The engine's standard user agent for the embedder's `product` text:
// "Mozilla/5.0 (" OS and processor ") " product.
std::string BuildUserAgentFromProduct(std::string_view product);

}  // namespace embedder_support

#endif  // PLATFORM_CONTENT_PUBLIC_COMMON_USER_AGENT_H_
