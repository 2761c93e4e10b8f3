#ifndef SRC_COMMON_APP_SWITCHES_H_
#define SRC_COMMON_APP_SWITCHES_H_

#include <string_view>

#include "src/common/renderer_switches.h"

namespace vireo::switches {

// The process type of the relauncher, which restarts the application once
// the process that started it has exited.
inline constexpr char kRelauncherProcess[] = "relauncher";
static_assert(std::string_view(kRelauncherProcess).size() == 10);

#if defined(VIREO_TESTING)
// Prints the eight build flags as the accessors read them, then exits.
inline constexpr char kPrintBuildFlagsForTesting[] =
    "--vireo-print-build-flags-for-testing";
#endif

}  // namespace vireo::switches

#endif  // SRC_COMMON_APP_SWITCHES_H_
