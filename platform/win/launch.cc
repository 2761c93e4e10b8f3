/*
 * Splits a command line by the Windows rules, converts the pieces to UTF-8 and spawns the first as
 * a program with this process's environment.
 */
#include "platform/win/launch.h"

#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/win/command_line.h"

extern char** environ;

namespace base {

Process LaunchProcess(const std::u16string& command_line,
                      const LaunchOptions& /*options*/) {
  int count = 0;
  LPWSTR* split = CommandLineToArgvW(command_line.c_str(), &count);
  if (!split) {
    return Process();
  }
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) {
    args.push_back(UTF16ToUTF8(split[i]));
  }
  LocalFree(split);
  if (args.empty() || args[0].empty()) {
    return Process();
  }
  std::vector<char*> pointers;
  for (std::string& arg : args) {
    // Pointers are taken only once `args` is complete: growing the vector could move the strings
    // and leave earlier pointers dangling.
    pointers.push_back(arg.data());
  }
  // posix_spawn finds the end of the argument list by this null.
  pointers.push_back(nullptr);
  pid_t pid = 0;
  // The program path is used as given; posix_spawn does no PATH search.
  if (posix_spawn(&pid, args[0].c_str(), nullptr, nullptr, pointers.data(),
                  environ) != 0) {
    return Process();
  }
  // Without a descriptor the process is still known by its id.
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  return Process(pid, pidfd);
}

}  // namespace base
