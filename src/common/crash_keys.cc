#include "src/common/crash_keys.h"

#include <string>

#include "platform/base/command_line.h"
#include "platform/base/environment.h"
#include "platform/content/public/common/content_switches.h"
#include "platform/crashpad/crash_key.h"
#include "src/browser/build_flags.h"
#include "src/common/env_vars.h"

namespace vireo {
namespace {

crash_reporter::CrashKeyString<16> g_process_type_key(kProcessTypeCrashKey);
crash_reporter::CrashKeyString<8> g_platform_key(kPlatformCrashKey);

}  // namespace

void RecordProcessTypeCrashKey(const base::CommandLine& command_line) {
  if (BuildFlagAllowsNodeMode() &&
      base::Environment::Create()->HasVar(kNodeModeVariable)) {
    g_process_type_key.Set(kNodeProcessTypeValue);
    return;
  }
  std::string type = command_line.GetSwitchValueASCII(::switches::kProcessType);
  g_process_type_key.Set(type.empty() ? kBrowserProcessTypeValue : type);
}

void RecordPlatformCrashKey() {
  g_platform_key.Set("win32");
}

}  // namespace vireo
