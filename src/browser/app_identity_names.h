#ifndef SRC_BROWSER_APP_IDENTITY_NAMES_H_
#define SRC_BROWSER_APP_IDENTITY_NAMES_H_

#include <string_view>

#include "src/bridge/node_names.h"
#include "src/common/product_info.h"

namespace vireo {

// Taken out of the application name before it becomes a user-agent product
// token, which cannot hold it.
inline constexpr char kUserAgentRemovedChar = ' ';
inline constexpr char kUserAgentRemovedChars[] = {kUserAgentRemovedChar, 0};
static_assert(std::string_view(kUserAgentRemovedChars).size() == 1);

// The product text of the runtime's own default application.
inline constexpr char kRuntimeProductText[] = "Vireo Engine/1.0.0-platform";
static_assert(std::string_view(kRuntimeProductText).starts_with(kProductName));
static_assert(
    std::string_view(kRuntimeProductText).ends_with(kEngineVersionText));

// Product text of any other application: its name, its version and the
// engine's version text, in this order.
inline constexpr char kUserAgentProductFormat[] = "%s/%s Engine/%s";

}  // namespace vireo

#endif  // SRC_BROWSER_APP_IDENTITY_NAMES_H_
