#ifndef PLATFORM_WIN_LAUNCH_H_
#define PLATFORM_WIN_LAUNCH_H_

#include <string>

#include "platform/base/process/process.h"

namespace base {

// How a process is started; the defaults: this process's environment and
// working directory.
struct LaunchOptions {};

// Starts the program a command-line text names, with the arguments the
// Windows rules split from it (the program is the first of them). The
// process handed back is invalid when nothing could be started.
Process LaunchProcess(const std::u16string& command_line,
                      const LaunchOptions& options);

}  // namespace base

#endif  // PLATFORM_WIN_LAUNCH_H_
