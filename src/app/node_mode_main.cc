#include "src/app/node_mode_main.h"

#include <stdio.h>

namespace vireo {

// The exit code of a script-runtime mode that could not run.
constexpr int kNodeModeUnavailableExitCode = 1;

int NodeModeMain() {
  // TODO: start Node.js with the process's arguments.
  fputs("vireo: script-runtime mode is not available yet\n", stderr);
  return kNodeModeUnavailableExitCode;
}

}  // namespace vireo
