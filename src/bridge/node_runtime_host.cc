#include "src/bridge/node_runtime_host.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "platform/base/check.h"
#include "platform/base/command_line.h"
#include "platform/base/environment.h"
#include "platform/base/logging.h"
#include "platform/win/error_mode.h"
#include "src/api/app/app_module.h"
#include "src/api/app/app_paths.h"
#include "src/api/app/modules/auto_updater_module.h"
#include "src/api/app/modules/content_tracing_module.h"
#include "src/api/app/modules/crash_reporter_module.h"
#include "src/api/clipboard/clipboard_module.h"
#include "src/api/image/native_image_module.h"
#include "src/api/shell/shell_module.h"
#include "src/bridge/emitter_prototype.h"
#include "src/bridge/node_arguments.h"
#include "src/bridge/node_names.h"
#include "src/bridge/process_type_flags.h"
#include "src/browser/build_flags.h"
#include "src/common/api/archive_binding.h"
#include "src/common/api/common_modules.h"
#include "src/common/env_vars.h"
#include "src/session/session_module.h"
#include "src/ui/modules/desktop_modules.h"
#include "src/window/window_module.h"

namespace vireo {

namespace {

bool g_node_process_wide_started = false;

// Registration functions of the runtime's native modules, per process type,
// in registration order.
using ModuleRegistration = void (*)();
constexpr std::array<ModuleRegistration, 8> kBrowserModules = {
    &RegisterAppModule,
    &RegisterAutoUpdaterModule,
    &RegisterContentTracingModule,
    &RegisterCrashReporterModule,
    &RegisterDesktopModules,
    &RegisterEventEmitterModule,
    &RegisterSessionModule,
    &RegisterWindowModules,
};
constexpr std::array<ModuleRegistration, 8> kCommonModules = {
    &RegisterArchiveModule,       &RegisterClipboardModule,
    &RegisterCommandLineModule,   &RegisterEnvironmentModule,
    &RegisterBuildFeaturesModule, &RegisterNativeImageModule,
    &RegisterShellModule,         &RegisterScriptUtilitiesModule,
};
constexpr std::array<ModuleRegistration, 0> kRendererModules = {};
constexpr std::array<ModuleRegistration, 2> kUtilityModules = {
    &RegisterDesktopUtilityModules,
    &RegisterEventEmitterModule,
};

template <size_t N>
void RegisterModules(const std::array<ModuleRegistration, N>& modules) {
  for (ModuleRegistration registration : modules) {
    registration();
  }
}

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
  RegisterNativeApiModules();
  std::unique_ptr<base::Environment> env = base::Environment::Create();
  FilterNodeEnvironmentVariables(*env);

  std::vector<std::string> args = BuildNodeArguments(kind_);
  // Exec arguments of an environment are not parsed into its options, so the
  // process-wide options carry the browser's rejection mode.
  if (kind_ == NodeRuntimeKind::kBrowser) {
    args.push_back(kUnhandledRejectionsOption);
  }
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
void NodeRuntimeHost::RegisterNativeApiModules() {
  if (InMainProcess()) {
    RegisterModules(kBrowserModules);
  }
  RegisterModules(kCommonModules);
#if defined(VIREO_TESTING)
  RegisterShellTestingModule();
  if (InMainProcess()) {
    RegisterSessionTestingModule();
    RegisterDesktopTestingModules();
  }
#endif
  if (InRendererProcess()) {
    RegisterModules(kRendererModules);
  }
  if (InUtilityProcess()) {
    RegisterModules(kUtilityModules);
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
