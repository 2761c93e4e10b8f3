#include "platform/content/public/app/content_main.h"

#include <signal.h>

#include <memory>
#include <string>

#include "platform/base/at_exit.h"
#include "platform/base/command_line.h"
#include "platform/base/feature_list.h"
#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback_helpers.h"
#include "platform/base/logging.h"
#include "platform/base/run_loop.h"
#include "platform/base/task/single_thread_task_executor.h"
#include "platform/base/task/thread_pool_instance.h"
#include "platform/base/threading/thread.h"
#include "platform/base/win/scoped_com_initializer.h"
#include "platform/blink/renderer/document_realm.h"
#include "platform/blink/renderer/page_script_class_sources.h"
#include "platform/content/browser/browser_thread_impl.h"
#include "platform/content/browser/fork_server_host.h"
#include "platform/content/browser/spare_render_process.h"
#include "platform/content/public/app/content_main_delegate.h"
#include "platform/content/public/app/stage_trace.h"
#include "platform/content/public/browser/browser_main_parts.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/browser/network_service_instance.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/content/public/child/child_thread.h"
#include "platform/content/public/common/content_client.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/content/public/common/content_switches.h"
#include "platform/content/public/gpu/content_gpu_client.h"
#include "platform/content/public/renderer/content_renderer_client.h"
#include "platform/content/public/utility/content_utility_client.h"
#include "platform/content/renderer/frame_document_renderer.h"
#include "platform/content/utility/utility_main.h"
#include "platform/win/dialog_host.h"

namespace content {

// Sets the per-role clients on the content client.
class ContentClientInitializer {
 public:
  static void SetBrowser(ContentBrowserClient* client) {
    if (ContentClient* content_client = GetContentClient()) {
      content_client->browser_ = client;
    }
  }
  static void SetGpu(ContentGpuClient* client) {
    if (ContentClient* content_client = GetContentClient()) {
      content_client->gpu_ = client;
    }
  }
  static void SetRenderer(ContentRendererClient* client) {
    if (ContentClient* content_client = GetContentClient()) {
      content_client->renderer_ = client;
    }
  }
  static void SetUtility(ContentUtilityClient* client) {
    if (ContentClient* content_client = GetContentClient()) {
      content_client->utility_ = client;
    }
  }
};

namespace {

constexpr int kUnknownProcessTypeExitCode = 1;

int g_main_loop_result_code = 0;

// The engine's own main for the child process types it knows. On this build
// a child role has no engine work to run yet: it creates the embedder's
// client, lets it start, and ends.
int RunOtherNamedProcessTypeMain(ContentMainDelegate* delegate,
                                 const std::string& process_type) {
  if (process_type == switches::kRendererProcess) {
    StageTrace::Record("RendererMain");
    ContentRendererClient* client = delegate->CreateContentRendererClient();
    ContentClientInitializer::SetRenderer(client);
    blink::SetWorkerClient(client);
    // A renderer the browser launched serves it until the browser's side
    // goes, committing the documents of its frames.
    if (base::CommandLine::ForCurrentProcess()->HasSwitch(
            switches::kMojoPlatformChannelHandle)) {
      auto documents =
          std::make_unique<std::unique_ptr<FrameDocumentRenderer>>();
      std::unique_ptr<FrameDocumentRenderer>* slot = documents.get();
      return RunChildMainLoop(
          base::BindOnce(
              [](ContentRendererClient* client,
                 std::unique_ptr<FrameDocumentRenderer>* slot) {
                if (!client) {
                  return;
                }
                client->RenderThreadStarted();
                if (v8::Isolate* isolate = client->GetDocumentIsolate()) {
                  *slot = std::make_unique<FrameDocumentRenderer>(
                      isolate, ChildThread::Get()->channel());
                  // A spare readies the page's DOM library and the page
                  // classes' scripts before any page comes, and trains its
                  // tree builder on a sample page; a failure shows again at
                  // the first document.
                  if (base::CommandLine::ForCurrentProcess()->HasSwitch(
                          switches::kSpareRenderer)) {
                    blink::WarmPageScriptClasses(isolate);
                    std::string error;
                    if (blink::DocumentRealm::Warm(isolate, &error)) {
                      blink::DocumentRealm::TrainWarmInTasks(
                          isolate, blink::DocumentRealm::kWarmTrainingRounds);
                    }
                  }
                }
              },
              client, slot),
          base::BindOnce(
              [](std::unique_ptr<std::unique_ptr<FrameDocumentRenderer>>
                     documents) { documents->reset(); },
              std::move(documents)));
    }
    base::OnceClosure started = base::BindOnce(
        [](ContentRendererClient* client) {
          if (client) {
            client->RenderThreadStarted();
          }
        },
        client);
    std::move(started).Run();
    return 0;
  }
  if (process_type == switches::kUtilityProcess) {
    StageTrace::Record("UtilityMain");
    ContentUtilityClient* client = delegate->CreateContentUtilityClient();
    ContentClientInitializer::SetUtility(client);
    if (client) {
      client->UtilityThreadStarted();
    }
    // A utility child the browser launched serves it until the browser's
    // side goes.
    if (base::CommandLine::ForCurrentProcess()->HasSwitch(
            switches::kMojoPlatformChannelHandle)) {
      return RunUtilityMainLoop(client);
    }
    return 0;
  }
  if (process_type == switches::kGpuProcess) {
    StageTrace::Record("GpuMain");
    ContentGpuClient* client = delegate->CreateContentGpuClient();
    ContentClientInitializer::SetGpu(client);
    if (client) {
      client->PreSandboxStartup();
    }
    return 0;
  }
  LOG(ERROR) << "Unknown process type: " << process_type;
  return kUnknownProcessTypeExitCode;
}

int RunBrowserMainParts(BrowserMainParts* parts) {
  // Before the embedder's early stages, whose scripts may ask already.
  StartNetworkChangeNotifier();
  base::ScopedClosureRunner stop_network_change_notifier(
      base::BindOnce(&StopNetworkChangeNotifier));
  StageTrace::Record("PreEarlyInitialization");
  if (int code = parts->PreEarlyInitialization()) {
    return code;
  }
  StageTrace::Record("PostEarlyInitialization");
  parts->PostEarlyInitialization();
  StageTrace::Record("ToolkitInitialized");
  parts->ToolkitInitialized();
  StageTrace::Record("PreCreateMainMessageLoop");
  parts->PreCreateMainMessageLoop();
  StageTrace::Record("PreCreateThreads");
  if (int code = parts->PreCreateThreads()) {
    return code;
  }
  base::Thread io_thread("IO");
  io_thread.Start();
  BrowserThreadImpl::Register(BrowserThread::IO, io_thread.task_runner());
  // The IO thread is known only while it takes tasks.
  base::ScopedClosureRunner forget_io_thread(
      base::BindOnce([] { BrowserThreadImpl::Unregister(BrowserThread::IO); }));
  StageTrace::Record("PostCreateThreads");
  parts->PostCreateThreads();
  StageTrace::Record("PreMainMessageLoopRun");
  if (int code = parts->PreMainMessageLoopRun()) {
    forget_io_thread.RunAndReset();
    io_thread.Stop();
    return code;
  }
  auto run_loop = std::make_unique<base::RunLoop>();
  StageTrace::Record("WillRunMainMessageLoop");
  parts->WillRunMainMessageLoop(run_loop);
  if (run_loop) {
    StageTrace::Record("MainMessageLoopRun");
    run_loop->Run();
  }
  // No renderer waits for a page once the loop is over.
  SpareRenderProcess::Get().Discard();
  StageTrace::Record("PostMainMessageLoopRun");
  parts->PostMainMessageLoopRun();
  forget_io_thread.RunAndReset();
  io_thread.Stop();
  StageTrace::Record("PostDestroyThreads");
  parts->PostDestroyThreads();
  return g_main_loop_result_code;
}

int RunBrowserProcess(ContentMainDelegate* delegate) {
  // Started before the browser's threads, from a process that has none.
  base::ScopedClosureRunner stop_fork_server;
  if (base::CommandLine::ForCurrentProcess()->HasSwitch(
          switches::kRendererForkServer) &&
      ForkServerHost::Start()) {
    stop_fork_server.ReplaceClosure(base::BindOnce(&ForkServerHost::Stop));
  }
  StageTrace::Record("ShouldCreateFeatureList");
  delegate->ShouldCreateFeatureList(InvokedInBrowserProcess());
  StageTrace::Record("ShouldInitializeMojo");
  delegate->ShouldInitializeMojo(InvokedInBrowserProcess());

  base::SingleThreadTaskExecutor main_thread_executor;
  BrowserThreadImpl::Register(
      BrowserThread::UI, base::SingleThreadTaskRunner::GetCurrentDefault());
  base::ScopedClosureRunner forget_ui_thread(
      base::BindOnce([] { BrowserThreadImpl::Unregister(BrowserThread::UI); }));
  // The UI thread runs the blocking dialogs, which need an apartment.
  base::win::ScopedCOMInitializer ui_thread_apartment;
  base::ThreadPoolInstance::CreateAndStartWithDefaultParams("Browser");
  base::ScopedClosureRunner stop_thread_pool(base::BindOnce([] {
    // Dialogs still open end with the process, so their threads can stop.
    win::EndOpenDialogs();
    base::ThreadPoolInstance::Get()->Shutdown();
    base::ThreadPoolInstance::Set(nullptr);
  }));

  StageTrace::Record("PostEarlyInitialization(browser)");
  if (std::optional<int> code =
          delegate->PostEarlyInitialization(InvokedInBrowserProcess())) {
    return *code;
  }
  StageTrace::Record("CreateContentBrowserClient");
  ContentBrowserClient* browser_client = delegate->CreateContentBrowserClient();
  ContentClientInitializer::SetBrowser(browser_client);
  // Pages of the browser process commit in real renderer children.
  RenderProcessHost::SetRunRendererChildren(true);
  base::ScopedClosureRunner stop_renderer_children(base::BindOnce([] {
    RenderProcessHost::SetRunRendererChildren(false);
    SpareRenderProcess::Get().Discard();
  }));

  int result = 0;
  std::unique_ptr<BrowserMainParts> parts;
  if (browser_client) {
    parts = browser_client->CreateBrowserMainParts(false);
  }
  if (parts) {
    result = RunBrowserMainParts(parts.get());
    StageTrace::Record("DestroyBrowserMainParts");
    parts.reset();
  } else {
    // Without main parts there is nothing to run a main loop for.
    StageTrace::Record("BrowserMain(no main parts)");
  }
  return result;
}

// A child's features are the ones its command line names, as the browser
// wrote them, when the embedder leaves the list to the engine.
void CreateChildFeatureList(ContentMainDelegate* delegate,
                            const base::CommandLine& command_line) {
  if (base::FeatureList::GetInstance() ||
      !delegate->ShouldCreateFeatureList(InvokedInChildProcess())) {
    return;
  }
  auto feature_list = std::make_unique<base::FeatureList>();
  feature_list->InitializeFromCommandLine(
      command_line.GetSwitchValueASCII(switches::kEnableFeatures),
      command_line.GetSwitchValueASCII(switches::kDisableFeatures));
  base::FeatureList::SetInstance(std::move(feature_list));
}

}  // namespace

void SetBrowserMainLoopResultCode(int code) {
  g_main_loop_result_code = code;
}

int ContentMain(ContentMainParams params) {
  // As the engine's processes do: a write to a socket its peer closed (a
  // TLS alert, a response to an aborted request) fails with EPIPE instead
  // of ending the process.
  signal(SIGPIPE, SIG_IGN);
  ContentMainDelegate* delegate = params.delegate;
  base::AtExitManager exit_manager;
  base::CommandLine::Init(0, nullptr);
  RegisterPathProvider();
  const base::CommandLine& command_line =
      *base::CommandLine::ForCurrentProcess();
  std::string process_type =
      command_line.GetSwitchValueASCII(switches::kProcessType);

  StageTrace::Record("BasicStartupComplete");
  if (std::optional<int> code = delegate->BasicStartupComplete()) {
    return *code;
  }
  StageTrace::Record("CreateContentClient");
  SetContentClient(delegate->CreateContentClient());
  StageTrace::Record("PreSandboxStartup");
  delegate->PreSandboxStartup();
  StageTrace::Record("SandboxInitialized(" + process_type + ")");
  delegate->SandboxInitialized(process_type);

  int exit_code;
  if (process_type.empty()) {
    exit_code = RunBrowserProcess(delegate);
  } else {
    CreateChildFeatureList(delegate, command_line);
    StageTrace::Record("RunProcess(" + process_type + ")");
    MainFunctionParams main_params(&command_line);
    main_params.sandbox_info = params.sandbox_info;
    auto result = delegate->RunProcess(process_type, std::move(main_params));
    if (int* code = std::get_if<int>(&result)) {
      exit_code = *code;
    } else {
      exit_code = RunOtherNamedProcessTypeMain(delegate, process_type);
    }
  }
  StageTrace::Record("ProcessExiting");
  delegate->ProcessExiting(process_type);
  SetContentClient(nullptr);
  return exit_code;
}

}  // namespace content
