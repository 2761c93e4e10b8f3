#ifndef PLATFORM_BLINK_RENDERER_SUBRESOURCE_INTEGRITY_H_
#define PLATFORM_BLINK_RENDERER_SUBRESOURCE_INTEGRITY_H_

#include <string>
#include <string_view>

namespace blink {

// Whether `body` answers an `integrity` attribute's (or a fetch's)
// metadata: whitespace-separated "sha256-", "sha384-" or "sha512-" digests
// in base64 (options after "?" ignored). Only the strongest algorithm
// named counts, and any one of its digests may match; metadata naming no
// algorithm this knows (or empty) lets every body through.
bool MatchesIntegrity(std::string_view metadata, std::string_view body);
// Metadata no body matches: for a body of another origin read in no-cors
// mode, which may not be checked.
inline constexpr char kNoDigestMatches[] = "sha512-none";

// The console's words for a body refused by `metadata`, loaded from `url`.
std::string IntegrityErrorMessage(std::string_view url, std::string_view body);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_SUBRESOURCE_INTEGRITY_H_
