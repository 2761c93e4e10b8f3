#include "src/browser/app_main_parts.h"

#include <node.h>

#include <cstdio>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/command_line.h"
#include "platform/base/feature_list.h"
#include "platform/base/field_trial.h"
#include "platform/base/functional/bind.h"
#include "platform/base/i18n/locale.h"
#include "platform/base/location.h"
#include "platform/base/run_loop.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/values.h"
#include "platform/content/public/app/content_main.h"
#include "platform/content/public/browser/browser_thread.h"
#include "platform/content/public/browser/devtools_agent_host.h"
#include "platform/content/public/browser/devtools_pipe_handler.h"
#include "platform/content/public/browser/service_process_host.h"
#include "platform/content/public/browser/spellcheck_service_factory.h"
#include "platform/content/public/browser/web_ui_controller_factory.h"
#include "platform/content/public/common/content_switches.h"
#include "platform/content/public/common/media_strings.h"
#include "platform/gin/converter.h"
#include "platform/ui/base/icon_manager.h"
#include "platform/ui/base/l10n/l10n_util.h"
#include "src/bridge/isolate_host.h"
#include "src/browser/app_browser_client.h"
#include "src/browser/app_browser_context.h"
#include "src/browser/app_browser_process.h"
#include "src/browser/app_lifecycle.h"
#include "src/browser/app_media_capture_dispatcher.h"
#include "src/browser/app_views_delegate.h"
#include "src/browser/app_web_ui_controller_factory.h"
#include "src/browser/audio_device_names.h"
#include "src/browser/browser_names.h"
#include "src/browser/feature_list_setup.h"
#include "src/browser/key_store_setup.h"
#include "src/browser/locale_resources.h"
#include "src/browser/quit_signal_watcher.h"
#include "src/common/process_logging.h"
#include "src/devtools/devtools_ui.h"
#include "src/extensions/api/app_extension_functions.h"
#include "src/extensions/app_extensions_browser_client.h"
#include "src/extensions/app_extensions_client.h"
#include "src/extensions/plugin_info_host.h"
#include "src/types/image/image_decoders.h"
#include "src/utility/utility_child_wrapper.h"
#include "src/window/accessibility_ui.h"
#include "src/window/lifecycle_window_list.h"

namespace vireo {
namespace {

AppMainParts* g_main_parts = nullptr;

// The Node host's loop stops early once the application's shutdown begins.
bool AppShutdownBegun() {
  const AppLifecycle* lifecycle = AppLifecycle::Get();
  return lifecycle && lifecycle->shutdown_begun();
}

// Node has no public accessor of the process object: the context's global
// `process` is it.
v8::MaybeLocal<v8::Object> GetProcessObject(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> process;
  if (!context->Global()
           ->Get(context, gin::StringToSymbol(isolate, kProcessObjectName))
           .ToLocal(&process) ||
      !process->IsObject()) {
    return {};
  }
  return process.As<v8::Object>();
}

// The about panel's icon: the file with its scale variants.
gfx::ImageSkia LoadImageFile(const base::FilePath& path) {
  gfx::ImageSkia image;
  LoadImageFileVariants(&image, path);
  return image;
}

}  // namespace

AppMainParts::AppMainParts()
    : browser_process_(std::make_unique<AppBrowserProcess>()),
      node_host_(NodeRuntimeHost::Create(NodeRuntimeKind::kBrowser)),
      process_bindings_(std::make_unique<ProcessBindings>(node_host_->loop())),
      lifecycle_(std::make_unique<AppLifecycle>()),
      window_list_(std::make_unique<LifecycleWindowList>(lifecycle_.get())) {
  CHECK(!g_main_parts);
  g_main_parts = this;
  Publish(this);
  node_host_->SetShutdownQuery(&AppShutdownBegun);
  // Images are decoded above the services floor.
  lifecycle_->SetImageLoader(base::BindRepeating(&LoadImageFile));
}

AppMainParts::~AppMainParts() {
  // Start-up may have ended before the main loop ran.
  StopNode();
  // The reverse of creation: the field trials, the lifecycle, the isolate,
  // the process bindings on the host's loop, then the host, which stops its
  // loop watcher.
  devtools_pipe_handler_.reset();
  DeleteExtensionsBrowserClient();
  if (extensions_client_) {
    extensions::ExtensionsClient::Set(nullptr);
    extensions_client_.reset();
  }
  field_trial_list_.reset();
  window_list_.reset();
  lifecycle_.reset();
  isolate_host_.reset();
  process_bindings_.reset();
  node_host_.reset();
  browser_process_.reset();
  g_main_parts = nullptr;
  Publish(nullptr);
}

// static
AppMainParts* AppMainParts::Get() {
  return g_main_parts;
}

int AppMainParts::StoredExitCode() const {
  return exit_code_.value_or(0);
}

bool AppMainParts::SetExitCode(int code) {
  if (!exit_code_) {
    return false;
  }
  exit_code_ = code;
  content::SetBrowserMainLoopResultCode(code);
  return true;
}

int AppMainParts::PreEarlyInitialization() {
  field_trial_list_.reset();
  field_trial_list_ = std::make_unique<base::FieldTrialList>();
  return StoredExitCode();
}

void AppMainParts::PostEarlyInitialization() {
  isolate_host_.reset();
  isolate_host_ = std::make_unique<IsolateHost>(node_host_->loop(),
                                                /*wasm_streaming=*/false);
  v8::Isolate* isolate = isolate_host_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  node_host_->StartProcessWide(isolate, context);
  environment_ = node_host_->SetUpEnvironmentFromArgv(
      isolate, context, isolate_host_->node_platform(),
      isolate_host_->young_generation_limit());
  v8::Local<v8::Object> process;
  if (GetProcessObject(context).ToLocal(&process)) {
    process_bindings_->AttachToProcessObject(isolate, process);
  }
  node::SetProcessExitHandler(
      environment_.get(),
      [this](node::Environment* environment, int exit_code) {
        OnProcessExit(environment, exit_code);
      });
  isolate_host_->InstallMicrotaskCheckpoint();
  node_host_->SetEnvironment(environment_);
  // The main script's loop turns hear signals too.
  quit_signal_watcher_ = std::make_unique<QuitSignalWatcher>(
      node_host_->loop(),
      // The watcher goes before these parts.
      base::BindOnce(&AppMainParts::OnQuitSignal, base::Unretained(this)));
  NodeRuntimeHost::BootEnvironment(environment_);
  node_host_->RunLoopUntilMainScriptDone();

  // The engine's list from before the main script gives way to one that
  // sees the switches the main script appended.
  base::FeatureList::ClearInstance();
  ConfigureFeatureList();
  ConfigureFieldTrials();
  // Again, now that the main script may have moved the logs directory.
  InitProcessLogging(*base::CommandLine::ForCurrentProcess(),
                     DefaultLogFile::kAllowed);
  browser_process_->InitPreferences();
}

void AppMainParts::ToolkitInitialized() {
  views_delegate_.reset();
  views_delegate_ = std::make_unique<AppViewsDelegate>();
}

void AppMainParts::PreCreateMainMessageLoop() {
  media::SetLocalizedStringProvider(&LocalizedMediaString);
  SetUpKeyStore(browser_process_->local_state());
}

int AppMainParts::PreCreateThreads() {
  browser_process_->StoreLocale(base::i18n::GetConfiguredLocale());
  const std::string loaded = LoadLocaleResources(
      base::CommandLine::ForCurrentProcess()->GetSwitchValueASCII(
          ::switches::kLang));
  const std::string app_locale = l10n_util::GetApplicationLocale(loaded);
  AppBrowserClient::StoreApplicationLocale(app_locale);
  browser_process_->SetApplicationLocale(app_locale);
  AppMediaCaptureDispatcher::Get();
  browser_process_->CreateSystemNetwork();
  lifecycle_->NotifyThreadsAboutToStart();
  return 0;
}

void AppMainParts::PostCreateThreads() {
  content::GetIOThreadTaskRunner()->PostTask(
      FROM_HERE, base::BindOnce(&content::StartIoThreadServices));
  // The document viewer's plugin comes before any other.
  RegisterBuiltInPlugins();
}

int AppMainParts::PreMainMessageLoopRun() {
  // A main script that ended the process in its first turn ends start-up
  // with its code, or with the loop's quit at once; it is never ready.
  if (process_exited_) {
    return StoredExitCode();
  }
  node_host_->StartLoopWatcher();
  node_host_->BeginLoopPumping();
  extensions_client_ = std::make_unique<AppExtensionsClient>();
  extensions::ExtensionsClient::Set(extensions_client_.get());
  RegisterAppExtensionFunctions();
  extensions_browser_client_ = std::make_unique<AppExtensionsBrowserClient>();
  extensions_browser_client_->Init();
  extensions::ExtensionsBrowserClient::Set(extensions_browser_client_.get());
  EnsureExtensionServiceFactories();
  // The spell checker, once one registers, starts with the factory.
  spellcheck::SpellcheckServiceFactory::GetInstance()->RunStartup();
  AppWebUiControllerFactory::GetInstance()->SetAccessibilityUiMaker(
      base::BindRepeating([](content::WebUI* web_ui)
                              -> std::unique_ptr<content::WebUIController> {
        return std::make_unique<AccessibilityUi>(web_ui);
      }));
  AppWebUiControllerFactory::GetInstance()->SetDevToolsUiMaker(
      base::BindRepeating([](content::WebUI* web_ui)
                              -> std::unique_ptr<content::WebUIController> {
        return std::make_unique<DevToolsUi>(web_ui);
      }));
  content::WebUIControllerFactory::RegisterFactory(
      AppWebUiControllerFactory::GetInstance());
  StartRemoteDebugging();
  lifecycle_->NotifyLaunchStarting();
  lifecycle_->MarkReady(base::Value::Dict());
  lifecycle_->NotifyMainLoopAboutToRun();
  browser_process_->StartServices();
  return StoredExitCode();
}

void AppMainParts::WillRunMainMessageLoop(
    std::unique_ptr<base::RunLoop>& run_loop) {
  exit_code_ = exit_code_.value_or(0);
  content::SetBrowserMainLoopResultCode(*exit_code_);
  lifecycle_->SetQuitClosure(run_loop->QuitClosure());
}

ui::IconManager* AppMainParts::EnsureIconManager() {
  if (!icon_manager_) {
    icon_manager_ = std::make_unique<ui::IconManager>();
  }
  return icon_manager_.get();
}

void AppMainParts::PostMainMessageLoopRun() {
  // No loop turn hands a signal over from here on: it ends the process.
  if (quit_signal_watcher_) {
    quit_signal_watcher_->StopListening();
  }
  EmitProcessExit();
  icon_manager_.reset();
  for (AppBrowserContext* context : AppBrowserContext::ListAll()) {
    context->ShutdownDownloadManager();
  }
  ShutDownUtilityChildren();
  StopNode();
  AppBrowserContext::DestroyAll();
  browser_process_->ShutdownServices();
  devtools_pipe_handler_.reset();
  content::DevToolsAgentHost::StopRemoteDebuggingServer();
}

void AppMainParts::ShutDownUtilityChildren() {
  // Each script hears its children end with 0 before Node stops; the
  // children then get a moment to end by themselves after their channels
  // close.
  for (base::ProcessId pid :
       content::ServiceProcessHost::GetRunningProcessIds()) {
    if (UtilityChildWrapper* child = UtilityChildWrapper::FromProcessId(pid)) {
      child->OnProcessGone(0);
    }
  }
  constexpr base::TimeDelta kChildExitBound = base::Seconds(2);
  content::ServiceProcessHost::ShutDownAll(kChildExitBound);
}

void AppMainParts::PostDestroyThreads() {
  DeleteExtensionsBrowserClient();
}

void AppMainParts::DeleteExtensionsBrowserClient() {
  if (!extensions_browser_client_) {
    return;
  }
  extensions::ExtensionsBrowserClient::Set(nullptr);
  extensions_browser_client_.reset();
}

void AppMainParts::StartRemoteDebugging() {
  const base::CommandLine& command_line =
      *base::CommandLine::ForCurrentProcess();
  if (command_line.HasSwitch(::switches::kRemoteDebuggingPipe)) {
    // Only the JSON form is spoken.
    if (command_line.GetSwitchValueASCII(::switches::kRemoteDebuggingPipe) ==
        "cbor") {
      std::fprintf(stderr, "--%s=cbor is not supported by this build\n",
                   ::switches::kRemoteDebuggingPipe);
      return;
    }
    // The client closing the pipe asks the application to quit, as a quit
    // from script would.
    devtools_pipe_handler_ = content::DevToolsPipeHandler::Start(base::BindOnce(
        [](scoped_refptr<base::SingleThreadTaskRunner> ui) {
          ui->PostTask(FROM_HERE, base::BindOnce([] {
                         if (AppLifecycle* lifecycle = AppLifecycle::Get()) {
                           lifecycle->RequestQuit();
                         }
                       }));
        },
        base::SingleThreadTaskRunner::GetCurrentDefault()));
    return;
  }
  if (command_line.HasSwitch(::switches::kRemoteDebuggingPort)) {
    AppBrowserClient* client = AppBrowserClient::Get();
    if (client && client->remote_debugging_starter()) {
      client->remote_debugging_starter()();
    }
  }
}

int AppMainParts::QuitExitCode() {
  if (process_exited_ || !environment_) {
    return StoredExitCode();
  }
  if (quit_signal_exit_code_) {
    return *quit_signal_exit_code_;
  }
  v8::Isolate* isolate = isolate_host_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = GetEnvironmentContext(environment_);
  v8::Context::Scope context_scope(context);
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Object> process;
  v8::Local<v8::Value> code;
  if (!GetProcessObject(context).ToLocal(&process) ||
      !process
           ->Get(context,
                 gin::StringToSymbol(isolate, kProcessExitCodeProperty))
           .ToLocal(&code) ||
      !code->IsInt32()) {
    return StoredExitCode();
  }
  return code.As<v8::Int32>()->Value();
}

void AppMainParts::OnQuitSignal(int signal_number) {
  // A process that is ending already goes on as it was.
  if (process_exited_ || !environment_) {
    return;
  }
  // As a shell reports a process that a signal ended.
  constexpr int kSignalExitCodeBase = 128;
  quit_signal_exit_code_ = kSignalExitCodeBase + signal_number;
  lifecycle_->RequestQuit();
}

void AppMainParts::EmitProcessExit() {
  if (process_exited_ || !environment_) {
    return;
  }
  v8::Isolate* isolate = isolate_host_->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = GetEnvironmentContext(environment_);
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Object> process;
  v8::Local<v8::Value> exiting;
  // Node's own ends (an uncaught exception) emit the event themselves.
  if (!GetProcessObject(context).ToLocal(&process) ||
      !process
           ->Get(context, gin::StringToSymbol(isolate, kProcessExitingProperty))
           .ToLocal(&exiting) ||
      exiting->IsTrue()) {
    return;
  }
  const int code = QuitExitCode();
  if (!process
           ->Set(context,
                 gin::StringToSymbol(isolate, kProcessExitCodeProperty),
                 v8::Integer::New(isolate, code))
           .FromMaybe(false)) {
    return;
  }
  v8::Maybe<int> final_code = node::EmitProcessExit(environment_.get());
  // A listener that threw has ended the process on Node's own road.
  if (process_exited_) {
    return;
  }
  SetExitCode(final_code.FromMaybe(code));
}

void AppMainParts::StopNode() {
  if (!environment_) {
    return;
  }
  quit_signal_watcher_.reset();
  isolate_host_->RemoveMicrotaskCheckpoint();
  node::Stop(environment_.get(), node::StopFlags::kDoNotTerminateIsolate);
  node_host_->ClearEnvironment();
  environment_.reset();
}

void AppMainParts::OnProcessExit(node::Environment* environment,
                                 int exit_code) {
  // Before the main loop the code is kept for the start-up stages; after
  // it, it becomes the loop's result.
  if (!SetExitCode(exit_code)) {
    exit_code_ = exit_code;
  }
  // No script of this environment runs after process.exit().
  process_exited_ = true;
  node::Stop(environment);
  lifecycle_->BeginShutdown();
}

}  // namespace vireo
