#ifndef SRC_APP_EXECUTABLE_ENTRY_H_
#define SRC_APP_EXECUTABLE_ENTRY_H_

#include "platform/win/windows_types.h"

namespace sandbox {
struct SandboxInterfaceInfo;
class BrokerServicesTargetTracker;
}  // namespace sandbox

namespace vireo {

// The executable's entry in every process role. Splits the command line,
// keeps the arguments for Node.js, and runs one role: script-runtime mode,
// the crash handler, or the engine with the runtime's main delegate.
// Returns the process's exit code: -1 for a command line that cannot be
// split or that has arguments after a URL-like argument. Only `instance` of
// the arguments is used.
int ExecutableEntry(HINSTANCE instance,
                    HINSTANCE previous_instance,
                    LPWSTR command_line_text,
                    int show_command);

// Fills `info` with the sandbox's broker (in the browser process, started
// with `tracker`) or its target services (in a child process).
void PrepareSandboxInterface(sandbox::SandboxInterfaceInfo* info,
                             sandbox::BrokerServicesTargetTracker* tracker);

}  // namespace vireo

#endif  // SRC_APP_EXECUTABLE_ENTRY_H_
