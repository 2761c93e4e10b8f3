#include "src/bridge/node_runtime_host.h"

#include <cstdio>
#include <cstdlib>

#include "platform/base/check.h"
#include "platform/base/command_line.h"
#include "platform/base/environment.h"
#include "platform/base/logging.h"
#include "platform/win/error_mode.h"
#include "src/bridge/node_arguments.h"
#include "src/bridge/node_names.h"
#include "src/common/build_flags.h"
#include "src/common/env_vars.h"
#include "src/common/packaged_build.h"

namespace vireo {

namespace {

bool g_node_process_wide_started = false;

NodeRuntimeHost::ModuleRegistration g_module_registration = nullptr;

AppPackaging GetAppPackaging() {
  return RunsFromPackagedBuild() ? AppPackaging::kPackaged
                                 : AppPackaging::kUnpackaged;
}

// Leaves in the environment only the Node variables this build accepts.
void FilterNodeEnvironmentVariables(base::Environment& env) {
  const bool allowed = BuildFlagAllowsNodeOptionsEnv();
  if (env.HasVar(kNodeExtraCaCertsVariable) && !allowed) {
    LOG(WARNING) << kNodeEnvRemovedWarning;
    env.UnSetVar(kNodeExtraCaCertsVariable);
  }
  std::string options;
  if (!env.GetVar(kNodeOptionsVariable, &options)) {
    return;
  }
  if (!allowed) {
    LOG(WARNING) << kNodeEnvRemovedWarning;
    env.UnSetVar(kNodeOptionsVariable);
    return;
  }
  env.SetVar(kNodeOptionsVariable,
             FilterNodeOptions(options, GetAppPackaging()));
}

}  // namespace

// static
std::unique_ptr<NodeRuntimeHost> NodeRuntimeHost::Create(NodeRuntimeKind kind) {
  // libuv here runs on any number of processors; nothing to adjust.
  return std::unique_ptr<NodeRuntimeHost>(new NodeRuntimeHost(kind));
}

void NodeRuntimeHost::StartProcessWide(v8::Isolate* isolate,
                                       v8::Local<v8::Context> context) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Whichever host starts first starts Node.js for the process.
  if (g_node_process_wide_started) {
    return;
  }
  if (g_module_registration) {
    g_module_registration();
  }
  std::unique_ptr<base::Environment> env = base::Environment::Create();
  FilterNodeEnvironmentVariables(*env);

  std::vector<std::string> args = BuildNodeArguments(kind_);
  // Exec arguments of an environment are not parsed into its options, so the
  // process-wide options carry the rejection mode of every environment: a
  // worker's host may be the renderer's first.
  args.push_back(kUnhandledRejectionsOption);
  const NodeOptionsEnv node_options = BuildFlagAllowsNodeOptionsEnv()
                                          ? NodeOptionsEnv::kAllowed
                                          : NodeOptionsEnv::kRemoved;
  std::unique_ptr<node::InitializationResult> result =
      node::InitializeOncePerProcess(
          args, ProcessInitializationFlagsFor(kind_, node_options));
  for (const std::string& error : result->errors()) {
    std::fprintf(stderr, "%s%s%s\n", args[0].c_str(), kNodeErrorSeparator,
                 error.c_str());
  }
  if (result->early_return()) {
    std::exit(result->exit_code());
  }
  if (kind_ == NodeRuntimeKind::kBrowser ||
      env->HasVar(kSystemCrashDialogVariable)) {
    // Crashes show the system's fault reporting again.
    SetErrorMode(GetErrorMode() & ~SEM_NOGPFAULTERRORBOX);
  }
  // The event object's template needs no warm-up here: its wrapper makes
  // and caches it per isolate on first use.
  (void)isolate;
  (void)context;
  g_node_process_wide_started = true;
}

// static
bool NodeRuntimeHost::IsNodeProcessWideStarted() {
  return g_node_process_wide_started;
}

// static
void NodeRuntimeHost::SetModuleRegistration(ModuleRegistration registration) {
  g_module_registration = registration;
}

// static
void NodeRuntimeHost::RegisterNativeModules() {
  if (g_module_registration) {
    g_module_registration();
  }
}

void NodeRuntimeHost::SetMainScriptDone() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  main_script_done_ = true;
}

// static
void NodeRuntimeHost::CloseHandle(uv_handle_t* handle, void* /*arg*/) {
  if (!uv_is_closing(handle)) {
    uv_close(handle, nullptr);
  }
}

}  // namespace vireo
