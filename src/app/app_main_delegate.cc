#include "src/app/app_main_delegate.h"

#include <vector>

#include "platform/base/base_paths.h"
#include "platform/base/command_line.h"
#include "platform/base/console.h"
#include "platform/base/debug/stack_trace.h"
#include "platform/base/environment.h"
#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback_helpers.h"
#include "platform/base/path_service.h"
#include "platform/content/public/app/startup_hooks.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/content/public/common/content_switches.h"
#include "platform/content/tracing/tracing_sampler_profiler.h"
#include "platform/crashpad/crash_key.h"
#include "platform/crashpad/crash_reporter_client.h"
#include "platform/gin/v8_initializer.h"
#include "platform/ui/base/resource/resource_bundle.h"
#include "src/api/app/app_identity.h"
#include "src/api/shell/shell_operations.h"
#include "src/app/app_content_client.h"
#include "src/app/app_gpu_client.h"
#include "src/app/runtime_modules.h"
#include "src/app/sandbox_request.h"
#include "src/app/snapshot_integrity_check.h"
#include "src/bridge/node_runtime_host.h"
#include "src/bridge/process_type_flags.h"
#include "src/browser/app_browser_client.h"
#include "src/browser/app_main_parts.h"
#include "src/browser/feature_list_setup.h"
#include "src/browser/locale_resources.h"
#include "src/common/app_crash_reporter_client.h"
#include "src/common/app_path_provider.h"
#include "src/common/app_switches.h"
#include "src/common/build_flags.h"
#include "src/common/crash_keys.h"
#include "src/common/env_vars.h"
#include "src/common/process_logging.h"
#include "src/common/url_constants.h"
#include "src/contents/frame_ipc_handler.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/contents/worker_ipc_handler.h"
#include "src/device/bluetooth_device_chooser.h"
#include "src/device/device_module.h"
#include "src/devtools/web_preferences_hooks.h"
#include "src/net/app_devtools_manager_delegate.h"
#include "src/net/relaunch_helper_main.h"
#include "src/net/remote_debugging_server.h"
#include "src/renderer/renderer_client.h"
#include "src/renderer/renderer_memory.h"
#include "src/renderer/sandboxed_renderer_client.h"
#include "src/win/toast/toast_notification.h"
#if defined(VIREO_TESTING)
#include "src/renderer/test/frame_test_renderer.h"
#include "src/renderer/test/ipc_test_renderer_client.h"
#include "src/renderer/test/page_document_test_renderer_client.h"
#endif
#include "src/utility/app_utility_client.h"

namespace vireo {
namespace {

static_assert(
    std::string_view(AppMainDelegate::kBrowserSnapshotFileName).size() == 31);

// Child processes are launched with a process-type switch; its absence marks the browser process.
bool IsBrowserProcess(const base::CommandLine& command_line) {
  return !command_line.HasSwitch(::switches::kProcessType);
}

// Overrides the user-data directory with the user-data switch's path, made
// absolute and created when missing; leaves the provider's answer when the
// switch is empty or the directory cannot be made.
void ApplyUserDataDirSwitch(const base::CommandLine& command_line) {
  base::FilePath path =
      command_line.GetSwitchValuePath(::switches::kUserDataDir);
  if (path.empty()) {
    return;
  }
  if (!base::DirectoryExists(path) && !base::CreateDirectory(path)) {
    return;
  }
  // Made absolute so that a relative path keeps its meaning if the working directory changes
  // later. An empty result means the path could not be resolved, and nothing is overridden.
  base::FilePath absolute = base::MakeAbsoluteFilePath(path);
  if (absolute.empty()) {
    return;
  }
  base::PathService::Override(content::DIR_USER_DATA, absolute);
}

}  // namespace

AppMainDelegate::AppMainDelegate() {
  // Set at construction, which RunEngine does before it enters ContentMain, so the check is in
  // place before the engine calls the first hook.
  gin::V8Initializer::SetSnapshotCheckCallback(SnapshotIntegrityCheck);
}

AppMainDelegate::~AppMainDelegate() = default;

std::optional<int> AppMainDelegate::BasicStartupComplete() {
  base::CommandLine* command_line = base::CommandLine::ForCurrentProcess();
  gin::V8Initializer::InstallCrashReportingHook();
  bool is_browser = IsBrowserProcess(*command_line);
  if (is_browser) {
    base::WriteEndOfLineToAttachedConsole();
  }

  std::unique_ptr<base::Environment> env = base::Environment::Create();
  if (env->HasVar(kStackDumpVariable)) {
    base::debug::EnableInProcessStackDumping();
  }
  if (env->HasVar(kNoSandboxVariable)) {
    command_line->AppendSwitch(::switches::kNoSandbox);
  }
  if (is_browser && env->HasVar(kNoSpareRendererVariable)) {
    command_line->AppendSwitch(::switches::kDisableSpareRenderer);
  }
  // Renderers forked from a server started before the browser's threads
  // start sooner and share more of their pages, but share its address-space
  // layout too: only when asked.
  if (is_browser && env->HasVar(kRendererForkServerVariable) &&
      !command_line->HasSwitch(::switches::kDisableRendererForkServer)) {
    command_line->AppendSwitch(::switches::kRendererForkServer);
  }

  sampling_profiler_ = tracing::TracingSamplerProfiler::CreateOnMainThread();

  content::RegisterEnginePathProvider();
  base::PathService::RegisterProvider(AppPathProvider, kAppPathStart,
                                      kAppPathEnd);

  content::RegisterCspExtraSchemes({kRuntimeScheme});

  content::InitializeStartupCallback(base::DoNothing(), 1);
  content::InitializeStartupMetrics();
  if (is_browser) {
    content::SetBrowserStartupMode(0);
  }
  return std::nullopt;
}

void AppMainDelegate::PreSandboxStartup() {
  base::CommandLine* command_line = base::CommandLine::ForCurrentProcess();
  const std::string& process_type = GetProcessTypeSwitch();

  ApplyUserDataDirSwitch(*command_line);
  crash_reporter::InitializeCrashKeys();

  if (process_type == ::switches::kRendererProcess) {
    LimitRendererMallocArenas();
  }
  if (process_type == ::switches::kRendererProcess ||
      process_type == ::switches::kUtilityProcess) {
    LoadLocaleResources(command_line->GetSwitchValueASCII(::switches::kLang));
  }
  // The browser process starts crash reporting only when the application
  // asks for it.
  if (!process_type.empty()) {
    AppCrashReporterClient::Install();
    crash_reporter::InitializeCrashReporting(false, process_type);
  }

  RecordProcessTypeCrashKey(*command_line);
  RecordPlatformCrashKey();

  if (process_type.empty()) {
    command_line->AppendSwitch(::switches::kNoFirstRun);
  }
}

void AppMainDelegate::SandboxInitialized(const std::string& process_type) {
  InitProcessLogging(*base::CommandLine::ForCurrentProcess(),
                     process_type.empty() ? DefaultLogFile::kDeferred
                                          : DefaultLogFile::kAllowed);
}

// Pairs with ShouldCreateFeatureList, which answers false in a browser process: the engine then
// leaves the feature list to the runtime, and it is configured here before the base class goes on.
std::optional<int> AppMainDelegate::PostEarlyInitialization(
    content::InvokedIn invoked_in) {
  ConfigureFeatureList();
  return content::ContentMainDelegate::PostEarlyInitialization(invoked_in);
}

// Both conditions have to hold; otherwise the empty view tells the engine to use its default
// snapshot. The name is a static array, so the returned view stays valid.
std::string_view AppMainDelegate::GetBrowserV8SnapshotFilename() {
  if (InMainProcess() && BuildFlagUsesBrowserSnapshot()) {
    return kBrowserSnapshotFileName;
  }
  return {};
}

content::ContentClient* AppMainDelegate::CreateContentClient() {
  content_client_ = std::make_unique<AppContentClient>();
  return content_client_.get();
}

content::ContentBrowserClient* AppMainDelegate::CreateContentBrowserClient() {
  browser_client_ = std::make_unique<AppBrowserClient>();
  browser_client_->SetMainPartsFactory(
      []() -> std::unique_ptr<content::BrowserMainParts> {
        // The Node host knows no module: the browser's table is handed to it
        // before the main parts start Node.js.
        NodeRuntimeHost::SetModuleRegistration(&RegisterRuntimeModules);
        return std::make_unique<AppMainParts>();
      });
  browser_client_->SetDevToolsManagerDelegateFactory(
      &AppDevToolsManagerDelegate::Create);
  browser_client_->SetRemoteDebuggingStarter(&StartRemoteDebuggingServer);
  // GetProcessAppId is handed over as a function and not called, so the app ID is not read at this
  // point.
  browser_client_->SetNotificationHubFactory(
      []() { return CreateNotificationHub(&GetProcessAppId); });
  browser_client_->SetHidDelegateFactory(&CreateAppHidDelegate);
  browser_client_->SetSerialDelegateFactory(&CreateSerialDelegate);
  browser_client_->SetUsbDelegateFactory(&CreateUsbDelegate);
  browser_client_->SetBluetoothDelegateFactory(&CreateBluetoothPairingDelegate);
  WebContentsWrapper::SetBluetoothChooserFactory(&CreateBluetoothDeviceChooser);
  browser_client_->set_page_preferences_hooks(WebPreferencesHooks::Get());
  // The engine passes an untyped endpoint; moving it into a typed receiver picks the
  // RendererToMainIpc interface and uses the endpoint up. Nothing returned by Create is kept, so
  // the handler's lifetime is not managed here.
  browser_client_->set_frame_ipc_binder(
      base::BindRepeating([](content::RenderFrameHost* frame,
                             mojo::PendingAssociatedEndpoint endpoint) {
        FrameIpcHandler::Create(
            frame, mojo::PendingAssociatedReceiver<mojom::RendererToMainIpc>(
                       std::move(endpoint)));
      }));
  // A worker comes with no RenderFrameHost, so its process ID and version ID identify it instead.
  browser_client_->set_worker_ipc_binder(
      base::BindRepeating([](int process_id, int64_t version_id,
                             mojo::PendingAssociatedEndpoint endpoint) {
        WorkerIpcHandler::Create(
            process_id, version_id,
            mojo::PendingAssociatedReceiver<mojom::RendererToMainIpc>(
                std::move(endpoint)));
      }));
  browser_client_->set_external_url_opener(
      base::BindRepeating([](const std::string& escaped_url) {
        OpenExternalAsync(escaped_url, {}, base::DoNothing());
      }));
  WebContentsWrapper::InstallNavigationEventEmitter();
  return browser_client_.get();
}

content::ContentGpuClient* AppMainDelegate::CreateContentGpuClient() {
  gpu_client_ = std::make_unique<AppGpuClient>();
  return gpu_client_.get();
}

content::ContentRendererClient* AppMainDelegate::CreateContentRendererClient() {
  // The renderer's table, handed over before a page context starts Node.js.
  NodeRuntimeHost::SetModuleRegistration(&RegisterRuntimeModules);
#if defined(VIREO_TESTING)
  // The first matching switch wins, in the order IPC, page document, frame, and each branch
  // returns before the normal choice below.
  if (base::CommandLine::ForCurrentProcess()->HasSwitch(
          kIpcTestRendererSwitch)) {
    renderer_client_ = std::make_unique<IpcTestRendererClient>();
    return renderer_client_.get();
  }
  if (base::CommandLine::ForCurrentProcess()->HasSwitch(
          kPageDocumentTestRendererSwitch)) {
    renderer_client_ = std::make_unique<PageDocumentTestRendererClient>();
    return renderer_client_.get();
  }
  if (base::CommandLine::ForCurrentProcess()->HasSwitch(
          kFrameTestRendererSwitch)) {
    // The test client is built on the same class the normal path would pick, so frame tests can
    // run against either one.
    if (SandboxRequested(*base::CommandLine::ForCurrentProcess())) {
      renderer_client_ =
          std::make_unique<FrameTestRendererClient<SandboxedRendererClient>>();
    } else {
      renderer_client_ =
          std::make_unique<FrameTestRendererClient<RendererClient>>();
    }
    return renderer_client_.get();
  }
#endif
  // BasicStartupComplete has run by now, so a no-sandbox switch that it added from the environment
  // is already on this command line.
  if (SandboxRequested(*base::CommandLine::ForCurrentProcess())) {
    renderer_client_ = std::make_unique<SandboxedRendererClient>();
  } else {
    renderer_client_ = std::make_unique<RendererClient>();
  }
  return renderer_client_.get();
}

content::ContentUtilityClient* AppMainDelegate::CreateContentUtilityClient() {
  // The utility's table, for a script service that starts Node.js.
  NodeRuntimeHost::SetModuleRegistration(&RegisterRuntimeModules);
  utility_client_ = std::make_unique<AppUtilityClient>();
  return utility_client_.get();
}

// A number means the process's work was done here and is its exit code. Handing the parameters
// back tells the engine to run the process itself. The relauncher is the one type handled here.
std::variant<int, content::MainFunctionParams> AppMainDelegate::RunProcess(
    const std::string& process_type,
    content::MainFunctionParams main_function_params) {
  if (process_type == switches::kRelauncherProcess) {
    return RelaunchHelperMain(main_function_params);
  }
  return main_function_params;
}

bool AppMainDelegate::ShouldCreateFeatureList(content::InvokedIn invoked_in) {
  return std::holds_alternative<content::InvokedInChildProcess>(invoked_in);
}

// False in a browser process, which tells the engine not to initialize Mojo at the point where it
// asks.
bool AppMainDelegate::ShouldInitializeMojo(content::InvokedIn invoked_in) {
  return std::holds_alternative<content::InvokedInChildProcess>(invoked_in);
}

}  // namespace vireo
