#ifndef PLATFORM_NETWORK_PUBLIC_CPP_SECURE_ORIGIN_ALLOWLIST_H_
#define PLATFORM_NETWORK_PUBLIC_CPP_SECURE_ORIGIN_ALLOWLIST_H_

#include <string>
#include <vector>

#include "platform/network/url/gurl.h"

namespace network {

// Origins the network layer treats as secure although their scheme is not:
// the entries of the process's switch (comma-separated origins), followed by
// those added while the process runs. Each entry is a serialized origin.
// The switch is read once, on first use. Thread-safe.
std::vector<std::string> GetSecureOriginAllowlist();
// Adds `origin` (its serialized origin) unless it is listed already; an
// invalid or opaque origin is ignored.
void AddSecureOriginAllowlistEntry(const GURL& origin);
// Whether `url`'s origin is one of the list's.
bool IsOriginAllowlistedAsSecure(const GURL& url);

#if defined(VIREO_TESTING)
// Forgets the list, so the next use reads the switch again.
void ResetSecureOriginAllowlistForTesting();
#endif

}  // namespace network

namespace switches {
// The allow-list's entries joined with ",".
inline constexpr char kSecureOriginAllowlist[] = "secure-origin-allowlist";
}  // namespace switches

#endif  // PLATFORM_NETWORK_PUBLIC_CPP_SECURE_ORIGIN_ALLOWLIST_H_
