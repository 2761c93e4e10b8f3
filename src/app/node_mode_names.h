#ifndef SRC_APP_NODE_MODE_NAMES_H_
#define SRC_APP_NODE_MODE_NAMES_H_

#include <array>
#include <string_view>

namespace vireo::node_mode {

// Node options this mode refuses, sorted: each takes away something the
// runtime sets up itself (the start-up snapshot, ICU data, the platform's
// threads, the executable's code pages).
inline constexpr std::array<std::string_view, 5> kRefusedOptions = {
    "--build-snapshot", "--icu-data-dir", "--snapshot-blob",
    "--use-largepages", "--v8-pool-size",
};

// The crash-reporting surface on `process`.
inline constexpr char kCrashMethod[] = "crash";
inline constexpr char kCrashReporterObject[] = "crashReporter";
inline constexpr char kGetParametersMethod[] = "getParameters";
inline constexpr char kAddParameterMethod[] = "addExtraParameter";
inline constexpr char kRemoveParameterMethod[] = "removeExtraParameter";
static_assert(std::string_view(kCrashMethod).size() == 5);
static_assert(std::string_view(kCrashReporterObject).size() == 13);
static_assert(std::string_view(kGetParametersMethod).size() == 13);
static_assert(std::string_view(kAddParameterMethod).size() == 17);
static_assert(std::string_view(kRemoveParameterMethod).size() == 20);

}  // namespace vireo::node_mode

#endif  // SRC_APP_NODE_MODE_NAMES_H_
