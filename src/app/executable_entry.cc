#include "src/app/executable_entry.h"

#include <memory>
#include <string>

#include "platform/base/at_exit.h"
#include "platform/base/check.h"
#include "platform/base/command_line.h"
#include "platform/base/console.h"
#include "platform/base/i18n/icu_util.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/content/public/app/content_main.h"
#include "platform/content/public/app/fork_server.h"
#include "platform/content/public/common/content_switches.h"
#include "platform/content/sandbox/sandbox_types.h"
#include "platform/crashpad/client_data.h"
#include "platform/crashpad/crash_handler_main.h"
#include "platform/crashpad/crash_switches.h"
#include "platform/crashpad/exit_code_watcher.h"
#include "platform/ui/native_theme/dark_mode.h"
#include "platform/win/command_line.h"
#include "platform/win/crt.h"
#include "platform/win/process.h"
#include "src/app/app_main_delegate.h"
#include "src/app/command_line_check.h"
#include "src/app/node_mode_main.h"
#include "src/common/build_flags.h"
#include "src/common/env_vars.h"
#include "src/common/process_argv_store.h"

#if defined(VIREO_TESTING)
#include "src/app/testing_switches.h"
#endif

namespace vireo {
namespace {

constexpr int kRejectedCommandLineExitCode = -1;
constexpr uint64_t kBrokerStartupMitigations = 0x403;

// Whether the variable exists, whatever its value: the size query alone.
bool EnvironmentVariableExists(const char* name) {
  // The size counts the terminating null: an unset variable gives 0, an empty one 1, and the value
  // "1" gives 2.
  size_t required_size = 0;
  getenv_s(&required_size, nullptr, 0, name);
  return required_size != 0;
}

// A fork server's child takes the arguments it was forked with as its
// own, then starts as a launched child would.
void AdoptForkedArguments(const std::vector<std::string>& args) {
  std::vector<const char*> pointers;
  std::vector<std::u16string> wide;
  std::vector<const WCHAR*> wide_pointers;
  for (const std::string& arg : args) {
    pointers.push_back(arg.c_str());
    wide.push_back(base::UTF8ToUTF16(arg));
  }
  for (const std::u16string& arg : wide) {
    wide_pointers.push_back(arg.c_str());
  }
  base::CommandLine::Reset();
  base::CommandLine::Init(static_cast<int>(pointers.size()), pointers.data());
  ProcessArgvStore::Save(static_cast<int>(wide_pointers.size()),
                         wide_pointers.data());
}

// Loads what every renderer shares before the server forks any: the
// libraries are mapped and relocated already; ICU's data is set up here.
// Nothing of a session or a page is known yet.
std::vector<std::string> RunForkServerRole() {
  base::i18n::InitializeICU();
  return content::RunForkServer();
}

// This path does not enter ContentMain, so it sets up the exit manager and ICU itself. The manager
// must outlive NodeModeMain, since its destructor runs the registered exit callbacks.
int RunNodeMode() {
  base::RouteStdioToConsole(false);
  base::AtExitManager exit_manager;
  CHECK(base::i18n::InitializeICU());
  return NodeModeMain();
}

// Starts watching the process that started the crash handler, so that its
// exit code is recorded; null when it cannot be watched.
std::unique_ptr<crash_reporter::ExitCodeWatcher> WatchClientProcess(
    const base::CommandLine& command_line) {
  std::optional<crash_reporter::CrashClientData> client =
      crash_reporter::CrashClientData::ParseFromString(
          command_line.GetSwitchValueASCII(
              crash_reporter::kCrashClientDataSwitch));
  if (!client) {
    return nullptr;
  }
  HANDLE process = nullptr;
  bool duplicated = DuplicateHandle(
      GetCurrentProcess(), client->process_handle, GetCurrentProcess(),
      &process, PROCESS_QUERY_INFORMATION, FALSE, DUPLICATE_SAME_ACCESS);
  // Closed whether or not the copy succeeded; client->process_handle must not be used from here
  // on.
  CloseHandle(client->process_handle);
  if (!duplicated) {
    return nullptr;
  }
  // The watcher keeps a handle of its own.
  auto watcher = std::make_unique<crash_reporter::ExitCodeWatcher>();
  if (watcher->Initialize(process)) {
    watcher->StartWatching();
  }
  CloseHandle(process);
  return watcher;
}

int RunCrashHandler(const base::CommandLine& command_line) {
  std::unique_ptr<crash_reporter::ExitCodeWatcher> watcher =
      WatchClientProcess(command_line);
  int status = crash_reporter::RunAsCrashHandler(
      command_line,
      command_line.GetSwitchValuePath(crash_reporter::kCrashDatabasePathSwitch),
      ::switches::kProcessType, crash_reporter::kCrashDatabasePathSwitch);
  if (status != 0 && watcher) {
    watcher->StopWatching();
  }
  return status;
}

int RunEngine(HINSTANCE instance) {
  ui::AllowDarkModeForApp(true);
  // Arguments app.exe, myapp:x, --flag are refused: the ':' of myapp:x is at index 5, so it counts
  // as a URL, and --flag follows it. A path such as C:\x does not count, its ':' being at index 1.
  if (!ValidateCommandLineUrls(ProcessArgvStore::Get())) {
    return kRejectedCommandLineExitCode;
  }
  sandbox::SandboxInterfaceInfo sandbox_info;
  PrepareSandboxInterface(&sandbox_info, nullptr);
  // The delegate and sandbox_info must outlive ContentMain, as params only points to them.
  AppMainDelegate delegate;
  content::ContentMainParams params(&delegate);
  params.instance = instance;
  params.sandbox_info = &sandbox_info;
  return content::ContentMain(params);
}

}  // namespace

void PrepareSandboxInterface(sandbox::SandboxInterfaceInfo* info,
                             sandbox::BrokerServicesTargetTracker* tracker) {
  // The factory returns a broker only in a process that can start sandboxed ones; null means this
  // is a target.
  if (sandbox::BrokerServices* broker =
          sandbox::SandboxFactory::GetBrokerServices()) {
    info->broker_services = broker;
    // Ownership of tracker passes to the broker here, so the caller must not delete it afterwards.
    broker->Init(
        std::unique_ptr<sandbox::BrokerServicesTargetTracker>(tracker));
    broker->SetStartupMitigations(kBrokerStartupMitigations);
    return;
  }
  info->target_services = sandbox::SandboxFactory::GetTargetServices();
}

int ExecutableEntry(HINSTANCE instance,
                    HINSTANCE /*previous_instance*/,
                    LPWSTR /*command_line_text*/,
                    int /*show_command*/) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) {
    return kRejectedCommandLineExitCode;
  }
  base::CommandLine::Init(0, nullptr);
  ProcessArgvStore::Save(argc, argv);
  LocalFree(argv);
  if (base::CommandLine::ForCurrentProcess()->GetSwitchValueASCII(
          ::switches::kProcessType) == ::switches::kForkServerProcess) {
    AdoptForkedArguments(RunForkServerRole());
  }

#if defined(VIREO_TESTING)
  if (std::optional<int> code = RunTestingSwitch()) {
    return *code;
  }
#endif

  if (BuildFlagAllowsNodeMode() &&
      EnvironmentVariableExists(kNodeModeVariable)) {
    return RunNodeMode();
  }
  if (!EnvironmentVariableExists(kDetachedConsoleVariable)) {
    base::RouteStdioToConsole(false);
  }

  const base::CommandLine& command_line =
      *base::CommandLine::ForCurrentProcess();
  if (command_line.GetSwitchValueASCII(::switches::kProcessType) ==
      crash_reporter::kCrashHandlerProcessType) {
    return RunCrashHandler(command_line);
  }
  return RunEngine(instance);
}

}  // namespace vireo
