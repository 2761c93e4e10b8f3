/*
 * Reads the sandbox choice from two command-line switches, with the sandbox as the default.
 */
#include "src/app/sandbox_request.h"

#include "platform/base/command_line.h"
#include "platform/content/public/common/content_switches.h"
#include "src/common/app_switches.h"

namespace vireo {

bool SandboxRequested(const base::CommandLine& command_line) {
  // Tested first, so it wins when both switches are present.
  if (command_line.HasSwitch(switches::kEnableSandbox)) {
    return true;
  }
  return !command_line.HasSwitch(::switches::kNoSandbox);
}

}  // namespace vireo
