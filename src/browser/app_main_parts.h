#ifndef SRC_BROWSER_APP_MAIN_PARTS_H_
#define SRC_BROWSER_APP_MAIN_PARTS_H_

#include <memory>
#include <optional>

#include "platform/content/public/browser/browser_main_parts.h"
#include "src/bridge/node_runtime_host.h"
#include "src/browser/browser_main_state.h"
#include "src/browser/process_bindings.h"

namespace base {
class FieldTrialList;
}

namespace content {
class DevToolsPipeHandler;
}

namespace node {
class Environment;
}

namespace ui {
class IconManager;
}

namespace vireo {

class AppViewsDelegate;

class AppBrowserProcess;
class AppExtensionsBrowserClient;
class AppExtensionsClient;
class AppLifecycle;
class IsolateHost;
class LifecycleWindowList;
class QuitSignalWatcher;

// The runtime's browser main parts, one per browser process, created by the
// browser client and destroyed by the engine after its last stage. Through
// the stages it starts Node.js and runs the application's main script
// before the engine's threads exist, joins the libuv loop to the main loop,
// marks the application ready, and stops Node.js at the end. It owns the
// browser process's process-wide objects. Lives on the UI thread.
class AppMainParts : public content::BrowserMainParts, public BrowserMainState {
 public:
  AppMainParts();
  AppMainParts(const AppMainParts&) = delete;
  AppMainParts& operator=(const AppMainParts&) = delete;
  ~AppMainParts() override;

  // The process's instance; null outside the browser process's life.
  static AppMainParts* Get();

  // The exit code when one is set, else 0.
  int StoredExitCode() const;
  // Stores `code` as the main loop's result, once the main loop is about to
  // run; false (and nothing stored) before that.
  bool SetExitCode(int code);
  // The code a quit ends the process with: the code Node's process exit
  // stored, else 128 + the number of the signal that asked for the quit,
  // else the script's `process.exitCode` when it is an integer, else 0.
  int QuitExitCode() override;

  // The shell-icon manager, made on first use. It goes before Node.js
  // stops, so no icon load completes into a stopped environment; a call
  // after that makes a new one.
  ui::IconManager* EnsureIconManager() override;

  // content::BrowserMainParts:
  int PreEarlyInitialization() override;
  void PostEarlyInitialization() override;
  // Makes the toolkit's delegate, replacing an earlier one.
  void ToolkitInitialized() override;
  void PreCreateMainMessageLoop() override;
  int PreCreateThreads() override;
  void PostCreateThreads() override;
  int PreMainMessageLoopRun() override;
  void WillRunMainMessageLoop(
      std::unique_ptr<base::RunLoop>& run_loop) override;
  void PostMainMessageLoopRun() override;
  void PostDestroyThreads() override;

 private:
  // Node's process-exit handler of the browser environment: instead of
  // ending the process under live engine threads, stores the code and
  // begins shutdown.
  void OnProcessExit(node::Environment* environment, int exit_code);
  // The first signal that asks the process to end starts the quit.
  void OnQuitSignal(int signal_number);
  // The end of a quit, before Node stops: Node's exit event with the quit's
  // code, unless Node's own exit road has emitted it; its listeners may
  // change the code, which becomes the main loop's result.
  void EmitProcessExit();
  // Stops and frees the Node environment, once.
  void StopNode();
  // Ends the utility children that run scripts, each script's object
  // hearing the end first.
  void ShutDownUtilityChildren();
  void StartRemoteDebugging();
  void DeleteExtensionsBrowserClient();

  std::unique_ptr<AppBrowserProcess> browser_process_;
  std::optional<int> exit_code_;
  bool process_exited_ = false;
  std::unique_ptr<NodeRuntimeHost> node_host_;
  std::unique_ptr<ProcessBindings> process_bindings_;
  std::unique_ptr<IsolateHost> isolate_host_;
  SharedNodeEnvironment environment_;
  // Listens while the environment lives.
  std::unique_ptr<QuitSignalWatcher> quit_signal_watcher_;
  std::optional<int> quit_signal_exit_code_;
  std::unique_ptr<AppLifecycle> lifecycle_;
  // The window layer, made after the lifecycle and gone before it.
  std::unique_ptr<LifecycleWindowList> window_list_;
  std::unique_ptr<base::FieldTrialList> field_trial_list_;
  std::unique_ptr<AppExtensionsClient> extensions_client_;
  std::unique_ptr<AppExtensionsBrowserClient> extensions_browser_client_;
  std::unique_ptr<content::DevToolsPipeHandler> devtools_pipe_handler_;
  std::unique_ptr<ui::IconManager> icon_manager_;
  std::unique_ptr<AppViewsDelegate> views_delegate_;
};

}  // namespace vireo

#endif  // SRC_BROWSER_APP_MAIN_PARTS_H_
