#ifndef SRC_COMMON_URL_CONSTANTS_H_
#define SRC_COMMON_URL_CONSTANTS_H_

#include <string_view>

namespace vireo {

// The runtime's own URL scheme, of its extension pages.
inline constexpr char kRuntimeScheme[] = "vireo-extensions";
static_assert(std::string_view(kRuntimeScheme).size() == 16);

// The scheme of the runtime's built-in pages (the accessibility page).
inline constexpr char kRuntimeUiScheme[] = "vireoui";
static_assert(std::string_view(kRuntimeUiScheme).size() == 7);

// The id of the built-in viewer, a component extension.
inline constexpr char kPdfViewerExtensionId[] =
    "adeplkjcffkkniekdhnhaomgpedenoac";
static_assert(std::string_view(kPdfViewerExtensionId).size() == 32);

}  // namespace vireo

#endif  // SRC_COMMON_URL_CONSTANTS_H_
