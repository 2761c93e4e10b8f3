#ifndef SRC_API_BUILD_FEATURES_BUILD_FEATURES_NAMES_H_
#define SRC_API_BUILD_FEATURES_BUILD_FEATURES_NAMES_H_

#include <string_view>

// Script-visible names of the build-features module, which every process has.
// The runtime's script bundles use the same texts.
namespace vireo::build_features_names {

// Linked-binding name.
inline constexpr char kBuildFeaturesModule[] = "build_features";

// Build-features module, each answer fixed when the runtime is built.
inline constexpr char kIsBuiltinSpellCheckerEnabled[] =
    "isBuiltinSpellCheckerEnabled";
inline constexpr char kIsPdfViewerEnabled[] = "isPdfViewerEnabled";
inline constexpr char kIsFakeLocationProviderEnabled[] =
    "isFakeLocationProviderEnabled";
inline constexpr char kIsTrayIconEnabled[] = "isTrayIconEnabled";
inline constexpr char kIsTestApiEnabled[] = "isTestApiEnabled";
inline constexpr char kIsExtensionsEnabled[] = "isExtensionsEnabled";
static_assert(std::string_view(kIsBuiltinSpellCheckerEnabled).size() == 28);
static_assert(std::string_view(kIsPdfViewerEnabled).size() == 18);
static_assert(std::string_view(kIsFakeLocationProviderEnabled).size() == 29);
static_assert(std::string_view(kIsTrayIconEnabled).size() == 17);
static_assert(std::string_view(kIsTestApiEnabled).size() == 16);
static_assert(std::string_view(kIsExtensionsEnabled).size() == 19);

}  // namespace vireo::build_features_names

#endif  // SRC_API_BUILD_FEATURES_BUILD_FEATURES_NAMES_H_
