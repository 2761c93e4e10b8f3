#include "src/net/relaunch_helper_main.h"

#include "platform/content/public/common/main_function_params.h"
#include "src/common/process_argv_store.h"
#include "src/net/relaunch.h"

namespace vireo {

int RelaunchHelperMain(const content::MainFunctionParams& /*params*/) {
  // The arguments as given: the engine's command line reorders them.
  return RunRelauncher(ProcessArgvStore::Get());
}

}  // namespace vireo
