#ifndef SRC_NET_RELAUNCH_H_
#define SRC_NET_RELAUNCH_H_

#include <string>
#include <vector>

#include "platform/base/process/process.h"

namespace base {
class FilePath;
}

namespace vireo {

// Separates the relauncher's own arguments from the application's.
inline constexpr char16_t kRelauncherArgumentSeparator[] = u"---";

// Starts the relauncher, which waits for this process to exit and then
// starts `argv` (the executable first). Waits up to a second for the
// relauncher to watch this process. True when the relauncher started; the
// running application keeps running. Runs on the UI thread.
bool RelaunchApp(const std::vector<std::u16string>& argv);

// `RelaunchApp` once the executable is known: starts `executable` as the
// relauncher with `relauncher_args` and then `argv`, and waits for its
// handshake.
bool StartRelauncherProcess(const base::FilePath& executable,
                            const std::vector<std::u16string>& relauncher_args,
                            const std::vector<std::u16string>& argv);

// The relauncher's side: tells the parent it is watched and returns once
// the parent has exited (at once when there is no parent to watch).
void WaitForRelaunchParent();

// Starts `launch` (the executable first) without waiting for it: 0 when it
// started, else 1. `relauncher_args` are not used.
int LaunchApplicationProcess(const std::vector<std::u16string>& relauncher_args,
                             const std::vector<std::u16string>& launch);

// The relauncher's whole run over its own arguments `argv`; returns its
// exit code: 0 when the application was started, else 1.
int RunRelauncher(const std::vector<std::u16string>& argv);

// Joins `argv` into one command-line text that the Windows rules split back
// into the same arguments.
std::u16string ArgvToCommandLine(const std::vector<std::u16string>& argv);

// The name of the handshake event of the relauncher `relauncher`.
std::u16string GetRelaunchEventName(base::ProcessId relauncher);

}  // namespace vireo

#endif  // SRC_NET_RELAUNCH_H_
