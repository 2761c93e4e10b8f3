#ifndef SRC_NET_RELAUNCH_H_
#define SRC_NET_RELAUNCH_H_

#include <string>
#include <vector>

namespace vireo {

// The environment variable that names the relauncher's end of the
// handshake pipe; the relauncher removes it before it starts the
// application.
inline constexpr char kRelaunchHandshakeVariable[] = "VIREO_RELAUNCH_FD";
// Separates the relauncher's own arguments from the application's.
inline constexpr char kRelauncherArgumentSeparator[] = "---";

// Starts the relauncher, which waits for this process to exit and then
// starts `argv` (the executable first). Waits up to a second for the
// relauncher to watch this process. True when the relauncher started; the
// running application keeps running. Runs on the UI thread.
bool RelaunchApp(const std::vector<std::u16string>& argv);

// The relauncher's side: waits for the parent to exit, then starts the
// launch vector of `argv` (the relauncher's own arguments). Returns the
// relauncher's exit code: 0 when the application was started, else 1.
int RunRelauncher(const std::vector<std::string>& argv);

}  // namespace vireo

#endif  // SRC_NET_RELAUNCH_H_
