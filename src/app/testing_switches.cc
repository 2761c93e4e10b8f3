/*
 * Looks through the stored arguments for the switch that prints the build flags, and answers it
 * with one line on standard output.
 */
#include "src/app/testing_switches.h"

#if defined(VIREO_TESTING)

#include <stdio.h>

#include <string>

#include "platform/base/strings/utf_string_conversions.h"
#include "src/common/app_switches.h"
#include "src/common/build_flags.h"
#include "src/common/process_argv_store.h"

namespace vireo {
namespace {

int PrintBuildFlags() {
  // The order here is the output format: a reader finds a flag by its position. With only the
  // first and third flags on, the line is "10100000".
  bool (*const accessors[])() = {
      BuildFlagAllowsNodeMode,         BuildFlagEncryptsCookies,
      BuildFlagAllowsNodeOptionsEnv,   BuildFlagAllowsNodeInspectArguments,
      BuildFlagEnablesIntegrityChecks, BuildFlagRequiresAppArchive,
      BuildFlagUsesBrowserSnapshot,    BuildFlagGrantsFileSchemePrivileges,
  };
  std::string flags;
  for (auto accessor : accessors) {
    flags.push_back(accessor() ? '1' : '0');
  }
  printf("%s\n", flags.c_str());
  return 0;
}

}  // namespace

std::optional<int> RunTestingSwitch() {
  const std::u16string kPrintFlags =
      base::UTF8ToUTF16(switches::kPrintBuildFlagsForTesting);
  for (const std::u16string& arg : ProcessArgvStore::Get()) {
    // The whole argument must match, so the switch followed by "=value" is not recognised.
    if (arg == kPrintFlags) {
      return PrintBuildFlags();
    }
  }
  return std::nullopt;
}

}  // namespace vireo

#endif  // defined(VIREO_TESTING)
