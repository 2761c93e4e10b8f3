#ifndef SRC_COMMON_PACKAGED_BUILD_H_
#define SRC_COMMON_PACKAGED_BUILD_H_

#include <string_view>

namespace vireo {

// The environment variable whose presence marks a packaged build, and the
// executable name of an unpackaged one.
inline constexpr char kForcePackagedVariable[] = "VIREO_FORCE_PACKAGED_BUILD";
static_assert(std::string_view(kForcePackagedVariable).size() == 26);
// This build's executables carry no suffix.
inline constexpr char kUnpackagedExecutableName[] = "vireo";

// True when the application runs as a packaged build: the marking
// environment variable is set, or the executable has a name other than the
// runtime's own (compared in lower case).
bool RunsFromPackagedBuild();

}  // namespace vireo

#endif  // SRC_COMMON_PACKAGED_BUILD_H_
