#ifndef SRC_API_APP_APP_PATHS_H_
#define SRC_API_APP_APP_PATHS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vireo {

// The path-service key of a path the application object names; negative
// for a name known but neither readable nor settable; none for an unknown
// name.
std::optional<int32_t> LookupPathKey(std::string_view name);

// The two-letter country of the user's locale; empty when it has none of
// two letters.
std::string GetLocaleCountryCode();

}  // namespace vireo

#endif  // SRC_API_APP_APP_PATHS_H_
