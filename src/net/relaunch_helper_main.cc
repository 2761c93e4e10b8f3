#include "src/net/relaunch_helper_main.h"

#include <stdio.h>

#include "platform/content/public/common/main_function_params.h"

namespace vireo {

// The exit code of a relauncher that did not start the application.
constexpr int kRelaunchFailedExitCode = 1;

int RelaunchHelperMain(const content::MainFunctionParams& /*params*/) {
  // TODO: wait for the parent to exit, then start the application again.
  fputs("vireo: relaunching is not available yet\n", stderr);
  return kRelaunchFailedExitCode;
}

}  // namespace vireo
