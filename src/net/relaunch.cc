/*
 * Restarts the application through a relauncher process that outlives it. The running application
 * launches the child-process executable with a command line holding the relauncher's own arguments
 * and, after a separator, the application's, then waits briefly on a named event. The relauncher
 * opens its parent, sets that event, waits for the parent to exit and launches what follows the
 * separator. Both sides derive the event name from the relauncher's process id, and RunRelauncher
 * relies on the argument order StartRelauncherProcess lays down.
 */
#include "src/net/relaunch.h"

#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "platform/base/files/file_path.h"
#include "platform/base/logging.h"
#include "platform/base/path_service.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/content/public/common/content_switches.h"
#include "platform/win/event.h"
#include "platform/win/launch.h"
#include "platform/win/process.h"
#include "src/common/app_switches.h"

namespace vireo {
namespace {

// Both sides add the relauncher's process id.
constexpr char16_t kRelaunchEventPrefix[] = u"Local\\VireoRelaunchHandshake";
// The escaped backslash counts as one character: 6 for `Local\` and 22 for the rest make 28.
static_assert(std::u16string_view(kRelaunchEventPrefix).size() == 28);

// How long the parent waits for the relauncher to watch it.
constexpr DWORD kHandshakeTimeoutMs = 1000;
// Every access right a process handle can carry.
constexpr DWORD kProcessAllAccess = 0x1FFFFF;

// RunRelauncher compares argv[1] with this same text, so the launching side and the check cannot
// drift apart.
std::u16string RelauncherTypeArgument() {
  return u"--" + base::UTF8ToUTF16(::switches::kProcessType) + u"=" +
         base::UTF8ToUTF16(switches::kRelauncherProcess);
}

// Put third in the relauncher's arguments, which the relauncher ignores.
std::u16string NoSandboxArgument() {
  return u"--" + base::UTF8ToUTF16(::switches::kNoSandbox);
}

// Characters after which the Windows rules would split or change an
// argument left bare.
bool NeedsQuotes(std::u16string_view arg) {
  // An empty argument needs quotes too, or it would vanish between two spaces.
  return arg.empty() ||
         arg.find_first_of(u" \t\n\v\\\"") != std::u16string_view::npos;
}

// A backslash followed by a quote comes out as three backslashes and a quote: the run of one
// doubles to two, then the quote adds its own. A trailing run doubles as well, because the closing
// quote comes next: `C:\a b\` gives `"C:\a b\\"`.
void AppendQuoted(std::u16string_view arg, std::u16string* line) {
  line->push_back(u'"');
  for (size_t i = 0; i < arg.size();) {
    if (arg[i] == u'\\') {
      size_t run_end = arg.find_first_not_of(u'\\', i);
      if (run_end == std::u16string_view::npos) {
        run_end = arg.size();
      }
      size_t run = run_end - i;
      // Backslashes double only where a quote follows them.
      bool before_quote = run_end == arg.size() || arg[run_end] == u'"';
      line->append(before_quote ? 2 * run : run, u'\\');
      i = run_end;
    } else if (arg[i] == u'"') {
      line->append(u"\\\"");
      ++i;
    } else {
      line->push_back(arg[i]);
      ++i;
    }
  }
  line->push_back(u'"');
}

}  // namespace

std::u16string ArgvToCommandLine(const std::vector<std::u16string>& argv) {
  std::u16string line;
  for (const std::u16string& arg : argv) {
    if (!line.empty()) {
      line.push_back(u' ');
    }
    if (NeedsQuotes(arg)) {
      AppendQuoted(arg, &line);
    } else {
      line.append(arg);
    }
  }
  return line;
}

std::u16string GetRelaunchEventName(base::ProcessId relauncher) {
  // Id 1234 gives `Local\VireoRelaunchHandshake1234`. Both sides must build the same text, or each
  // would hold an event of its own.
  return kRelaunchEventPrefix +
         base::UTF8ToUTF16(std::to_string(static_cast<long>(relauncher)));
}

bool RelaunchApp(const std::vector<std::u16string>& argv) {
  base::FilePath exe;
  if (!base::PathService::Get(content::CHILD_PROCESS_EXE, &exe)) {
    LOG(ERROR) << "Relaunch path absent";
    return false;
  }
  return StartRelauncherProcess(exe, {}, argv);
}

bool StartRelauncherProcess(const base::FilePath& executable,
                            const std::vector<std::u16string>& relauncher_args,
                            const std::vector<std::u16string>& argv) {
  std::vector<std::u16string> relauncher_argv = {
      base::UTF8ToUTF16(executable.value()), RelauncherTypeArgument(),
      NoSandboxArgument()};
  relauncher_argv.insert(relauncher_argv.end(), relauncher_args.begin(),
                         relauncher_args.end());
  // RunRelauncher splits at the first separator, so `relauncher_args` must not contain one, while
  // `argv` may.
  relauncher_argv.push_back(kRelauncherArgumentSeparator);
  relauncher_argv.insert(relauncher_argv.end(), argv.begin(), argv.end());
  base::Process relauncher = base::LaunchProcess(
      ArgvToCommandLine(relauncher_argv), base::LaunchOptions());
  if (!relauncher.IsValid()) {
    LOG(ERROR) << "Failed to start relauncher";
    return false;
  }
  // A relauncher that never answers costs at most the timeout; the event
  // stays set once set, so it may come before this wait.
  std::u16string name = GetRelaunchEventName(relauncher.Pid());
  // Whichever side comes first creates the event and the other opens the same one. Neither a
  // failed creation nor a timeout changes the result, since the relauncher is already running.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
  if (event) {
    WaitForSingleObject(event, kHandshakeTimeoutMs);
    CloseHandle(event);
  }
  return true;
}

void WaitForRelaunchParent() {
  // A parent that is already gone has handed this process to another.
  pid_t parent_id = getppid();
  HANDLE parent = nullptr;
  if (parent_id <= 1) {
    LOG(ERROR) << "Relauncher has no parent to wait on";
  } else {
    parent =
        OpenProcess(kProcessAllAccess, TRUE, static_cast<DWORD>(parent_id));
  }
  std::u16string name = GetRelaunchEventName(getpid());
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
  // Set only after the parent has been opened: the signal lets the parent go on and exit, and an
  // exited parent may no longer open by its id.
  if (event) {
    SetEvent(event);
  }
  if (parent) {
    WaitForSingleObject(parent, INFINITE);
    CloseHandle(parent);
  }
  // Kept open until the parent is gone: a named event vanishes with its last handle, so closing it
  // earlier could lose a signal the parent has not looked for yet.
  if (event) {
    CloseHandle(event);
  }
}

int LaunchApplicationProcess(
    const std::vector<std::u16string>& /*relauncher_args*/,
    const std::vector<std::u16string>& launch) {
  base::Process application =
      base::LaunchProcess(ArgvToCommandLine(launch), base::LaunchOptions());
  if (!application.IsValid()) {
    LOG(ERROR) << "Failed to launch the app";
    return 1;
  }
  return 0;
}

int RunRelauncher(const std::vector<std::u16string>& argv) {
  // The shortest line accepted is executable, type, no-sandbox argument and separator. That still
  // leaves nothing to launch, which is caught further down, after the wait.
  if (argv.size() < 4 || argv[1] != RelauncherTypeArgument()) {
    LOG(ERROR) << "Not relaunching: the relauncher command line is bad.";
    return 1;
  }
  WaitForRelaunchParent();
  // The search starts at index 2, so `relauncher_args` also picks up the no-sandbox argument.
  // Without a separator they run to the end and `launch` stays empty.
  auto separator = std::find(argv.begin() + 2, argv.end(),
                             std::u16string(kRelauncherArgumentSeparator));
  std::vector<std::u16string> relauncher_args(argv.begin() + 2, separator);
  std::vector<std::u16string> launch;
  if (separator != argv.end()) {
    launch.assign(separator + 1, argv.end());
  }
  if (launch.empty()) {
    LOG(ERROR) << "Nothing to relaunch";
    return 1;
  }
  return LaunchApplicationProcess(relauncher_args, launch);
}

}  // namespace vireo
