#include "src/net/relaunch.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/base/files/file_path.h"
#include "platform/base/logging.h"
#include "platform/base/path_service.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/content/public/common/content_paths.h"

extern char** environ;

namespace vireo {
namespace {

constexpr char kRelauncherTypeArgument[] = "--type=relauncher";
// Put third in the relauncher's arguments, which the relauncher ignores.
constexpr char kNoSandboxArgument[] = "--no-sandbox";
// How long the parent waits for the relauncher to watch it.
constexpr int kHandshakeTimeoutMs = 1000;

// Starts `argv[0]` with `argv` and the environment `envp`; false when it
// could not be started.
bool Spawn(const std::vector<std::string>& argv, char** envp) {
  std::vector<char*> pointers;
  for (const std::string& arg : argv) {
    pointers.push_back(const_cast<char*>(arg.c_str()));
  }
  pointers.push_back(nullptr);
  pid_t pid = 0;
  return posix_spawn(&pid, argv[0].c_str(), nullptr, nullptr, pointers.data(),
                     envp) == 0;
}

// Blocks until the process `pid` has ended. Without a process descriptor,
// watches for this process being handed to another parent.
void WaitForExit(pid_t pid) {
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    pollfd fd = {pidfd, POLLIN, 0};
    while (poll(&fd, 1, -1) < 0 && errno == EINTR) {
    }
    close(pidfd);
    return;
  }
  while (getppid() == pid) {
    timespec step = {0, 50 * 1000 * 1000};
    nanosleep(&step, nullptr);
  }
}

// Tells the parent, through the pipe the environment names, that it is
// being watched.
void SignalParent() {
  const char* value = getenv(kRelaunchHandshakeVariable);
  int fd = -1;
  if (value) {
    std::from_chars(value, value + strlen(value), fd);
  }
  unsetenv(kRelaunchHandshakeVariable);
  if (fd < 0) {
    return;
  }
  char byte = 1;
  while (write(fd, &byte, 1) < 0 && errno == EINTR) {
  }
  close(fd);
}

}  // namespace

bool RelaunchApp(const std::vector<std::u16string>& argv) {
  base::FilePath exe;
  if (!base::PathService::Get(content::CHILD_PROCESS_EXE, &exe)) {
    LOG(ERROR) << "No executable to relaunch";
    return false;
  }
  std::vector<std::string> relauncher_argv = {
      exe.value(), kRelauncherTypeArgument, kNoSandboxArgument,
      kRelauncherArgumentSeparator};
  for (const std::u16string& arg : argv) {
    relauncher_argv.push_back(base::UTF16ToUTF8(arg));
  }
  // The write end goes to the relauncher; the read end stays here.
  int fds[2];
  if (pipe(fds) != 0) {
    LOG(ERROR) << "Cannot start the relauncher: " << strerror(errno);
    return false;
  }
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    if (strncmp(*entry, kRelaunchHandshakeVariable,
                strlen(kRelaunchHandshakeVariable)) != 0) {
      env.emplace_back(*entry);
    }
  }
  env.push_back(std::string(kRelaunchHandshakeVariable) + "=" +
                std::to_string(fds[1]));
  std::vector<char*> envp;
  for (std::string& entry : env) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);
  bool started = Spawn(relauncher_argv, envp.data());
  close(fds[1]);
  if (!started) {
    LOG(ERROR) << "Failed to launch the relauncher";
    close(fds[0]);
    return false;
  }
  // A relauncher that never answers costs at most the timeout.
  pollfd fd = {fds[0], POLLIN, 0};
  while (poll(&fd, 1, kHandshakeTimeoutMs) < 0 && errno == EINTR) {
  }
  close(fds[0]);
  return true;
}

int RunRelauncher(const std::vector<std::string>& argv) {
  if (argv.size() < 4 || argv[1] != kRelauncherTypeArgument) {
    // The relauncher sets up no logging of its own.
    fputs("vireo: not relaunching: the relauncher got bad arguments\n", stderr);
    return 1;
  }
  pid_t parent = getppid();
  SignalParent();
  if (parent > 1) {
    WaitForExit(parent);
  }
  auto separator = std::find(argv.begin() + 2, argv.end(),
                             std::string(kRelauncherArgumentSeparator));
  std::vector<std::string> launch;
  if (separator != argv.end()) {
    launch.assign(separator + 1, argv.end());
  }
  if (launch.empty()) {
    fputs("vireo: not relaunching: nothing to start\n", stderr);
    return 1;
  }
  if (!Spawn(launch, environ)) {
    fputs("vireo: failed to relaunch the application\n", stderr);
    return 1;
  }
  return 0;
}

}  // namespace vireo
