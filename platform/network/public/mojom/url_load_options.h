#ifndef PLATFORM_NETWORK_PUBLIC_MOJOM_URL_LOAD_OPTIONS_H_
#define PLATFORM_NETWORK_PUBLIC_MOJOM_URL_LOAD_OPTIONS_H_

#include <cstdint>

namespace network::mojom {

// Bits of the options a factory gets with each load.
inline constexpr uint32_t kURLLoadOptionNone = 0;
inline constexpr uint32_t kURLLoadOptionSniffMimeType = 1 << 1;
inline constexpr uint32_t kURLLoadOptionBlockAllCookies = 1 << 5;

}  // namespace network::mojom

#endif  // PLATFORM_NETWORK_PUBLIC_MOJOM_URL_LOAD_OPTIONS_H_
