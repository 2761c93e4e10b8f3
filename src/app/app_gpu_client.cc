/*
 * Clears the no-crash-dialog bit from the process's error mode before the sandbox starts, when an
 * environment variable is present.
 */
#include "src/app/app_gpu_client.h"

#include "platform/base/environment.h"
#include "platform/win/error_mode.h"
#include "src/common/env_vars.h"

namespace vireo {

AppGpuClient::AppGpuClient() = default;
AppGpuClient::~AppGpuClient() = default;

void AppGpuClient::PreSandboxStartup() {
  if (!base::Environment::Create()->HasVar(kSystemCrashDialogVariable)) {
    return;
  }
  // The other error-mode bits stay as they were.
  SetErrorMode(GetErrorMode() & ~static_cast<UINT>(SEM_NOGPFAULTERRORBOX));
}

}  // namespace vireo
