#ifndef PLATFORM_NETWORK_NET_BASE_LOAD_FLAGS_H_
#define PLATFORM_NETWORK_NET_BASE_LOAD_FLAGS_H_

namespace net {

// The engine's load flags a request may carry (`ResourceRequest::load_flags`).
inline constexpr int LOAD_NORMAL = 0;
inline constexpr int LOAD_VALIDATE_CACHE = 1 << 0;
inline constexpr int LOAD_BYPASS_CACHE = 1 << 1;
inline constexpr int LOAD_SKIP_CACHE_VALIDATION = 1 << 2;
inline constexpr int LOAD_ONLY_FROM_CACHE = 1 << 3;
inline constexpr int LOAD_DISABLE_CACHE = 1 << 4;

}  // namespace net

#endif  // PLATFORM_NETWORK_NET_BASE_LOAD_FLAGS_H_
