// Kept apart from the rest of the host: it is the only part that reads the
// entry's stored arguments, so a binary that never calls it does not link
// them.

#include "src/bridge/node_runtime_host.h"
#include "src/common/process_argv_store.h"

namespace vireo {

SharedNodeEnvironment NodeRuntimeHost::SetUpEnvironmentFromArgv(
    v8::Isolate* isolate,
    v8::Local<v8::Context> context,
    node::MultiIsolatePlatform* platform,
    size_t young_generation_limit,
    base::RepeatingClosure main_script_done) {
  std::vector<std::string> args = ProcessArgvStore::GetUtf8();
  return SetUpEnvironment(isolate, context, platform, young_generation_limit,
                          args, {}, std::move(main_script_done));
}

}  // namespace vireo
