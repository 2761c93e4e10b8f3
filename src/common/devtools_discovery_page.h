#ifndef SRC_COMMON_DEVTOOLS_DISCOVERY_PAGE_H_
#define SRC_COMMON_DEVTOOLS_DISCOVERY_PAGE_H_

#include <string_view>

namespace vireo {

// The remote-debugging server's discovery page, among the bundle's data
// resources.
inline constexpr int kDevToolsDiscoveryPageResource = 65450;

// The page: it lists the targets of /json/list with their addresses.
std::string_view DevToolsDiscoveryPageHtml();

}  // namespace vireo

#endif  // SRC_COMMON_DEVTOOLS_DISCOVERY_PAGE_H_
