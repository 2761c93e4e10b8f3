#ifndef PLATFORM_NETWORK_URL_URL_UTIL_H_
#define PLATFORM_NETWORK_URL_URL_UTIL_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace url {

// `input` with each "%XY" of two hex digits turned into its byte; other
// text, and "%" without two hex digits after it, kept as it stands.
std::string DecodeURLEscapeSequences(std::string_view input);

// How a standard scheme's URLs split: the engine's values.
enum SchemeType {
  SCHEME_WITH_HOST_PORT_AND_USER_INFORMATION = 0,
  SCHEME_WITH_HOST_AND_PORT = 1,
  SCHEME_WITH_HOST = 2,
  SCHEME_WITHOUT_AUTHORITY = 3,
};

// The process's scheme registries of the URL layer, in registration
// order, without repeats. Main thread, before the first page.
void AddStandardScheme(const std::string& scheme, SchemeType type);
void AddSecureScheme(const std::string& scheme);
void AddCorsEnabledScheme(const std::string& scheme);
// Pages of these schemes are not held to the page's content security
// policy.
void AddCSPBypassingScheme(const std::string& scheme);
// Scripts of these schemes may keep compiled code.
void AddCodeCacheScheme(const std::string& scheme);
const std::vector<std::string>& GetCSPBypassingSchemes();
const std::vector<std::string>& GetCodeCacheSchemes();
// Schemes whose pages may register service workers.
void AddServiceWorkerScheme(const std::string& scheme);

const std::vector<std::pair<std::string, SchemeType>>& GetStandardSchemes();
// The registered type of a standard scheme; any thread (a URL parsed on
// another thread while the main thread registers reads it safely).
std::optional<SchemeType> FindStandardScheme(std::string_view scheme);
const std::vector<std::string>& GetSecureSchemes();
const std::vector<std::string>& GetCorsEnabledSchemes();
const std::vector<std::string>& GetServiceWorkerSchemes();

// Empties every registry; tests only.
void ClearSchemesForTesting();

}  // namespace url

#endif  // PLATFORM_NETWORK_URL_URL_UTIL_H_
