#ifndef SRC_API_ENVIRONMENT_ENVIRONMENT_NAMES_H_
#define SRC_API_ENVIRONMENT_ENVIRONMENT_NAMES_H_

#include <string_view>

// Script-visible names of the environment module, which every process has. The
// runtime's script bundles use the same texts.
namespace vireo::environment_names {

// Linked-binding name.
inline constexpr char kEnvironmentModule[] = "environment";

// Environment module.
inline constexpr char kGetVar[] = "getVar";
inline constexpr char kHasVar[] = "hasVar";
inline constexpr char kSetVar[] = "setVar";
static_assert(std::string_view(kGetVar).size() == 6);
static_assert(std::string_view(kHasVar).size() == 6);
static_assert(std::string_view(kSetVar).size() == 6);

}  // namespace vireo::environment_names

#endif  // SRC_API_ENVIRONMENT_ENVIRONMENT_NAMES_H_
