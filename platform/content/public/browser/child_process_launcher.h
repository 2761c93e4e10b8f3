#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_CHILD_PROCESS_LAUNCHER_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_CHILD_PROCESS_LAUNCHER_H_

#include <sys/types.h>

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/base/command_line.h"
#include "platform/base/files/file_path.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/process/process.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/mojo/core/handle.h"
#include "platform/mojo/core/isolated_connection.h"

namespace content {

// Starts one child process (renderer, utility, ...) as the browser's own
// executable with the process-type switch and the switches the browser
// client appends, joins it by a socket pair whose first pipe `TakeChannel`
// gives, reaps it and reports how it ended. Lives on the UI thread.
class ChildProcessLauncher {
 public:
  class Client {
   public:
    // The child ended by itself with `exit_code`.
    virtual void OnChildProcessExited(int /*exit_code*/) {}
    // A signal ended the child (a crash, or a kill).
    virtual void OnChildProcessCrashed(int /*signal*/) {}

   protected:
    virtual ~Client() = default;
  };

  // How the child starts beyond its command line.
  struct Options {
    Options();
    Options(Options&&);
    Options& operator=(Options&&);
    ~Options();

    // Empty: the browser's own.
    base::FilePath current_directory;
    // Added to the browser's environment, or, with `clear_environment`,
    // the child's whole environment.
    std::map<std::string, std::string> environment;
    bool clear_environment = false;
    // The child's standard output and error; -1 inherits the browser's.
    // The launch takes and closes them.
    int stdout_fd = -1;
    int stderr_fd = -1;
  };

  // Null (and the error logged) when the child cannot start. `extra` gives
  // further switches; `client` (not owned, may be null) must outlive the
  // launcher.
  static std::unique_ptr<ChildProcessLauncher> Launch(
      const std::string& process_type,
      const base::CommandLine& extra,
      Client* client);
  static std::unique_ptr<ChildProcessLauncher> Launch(
      const std::string& process_type,
      const base::CommandLine& extra,
      Client* client,
      Options options);
  // The same for a child whose id its host already drew
  // (`ChildProcessHost::GenerateChildProcessUniqueId`).
  static std::unique_ptr<ChildProcessLauncher> Launch(
      const std::string& process_type,
      int child_process_id,
      const base::CommandLine& extra,
      Client* client,
      Options options = Options());
  // The command line `Launch` starts a child of `process_type` with: the
  // browser client's switches for `child_process_id` and `extra`'s.
  static base::CommandLine CommandLineFor(const std::string& process_type,
                                          int child_process_id,
                                          const base::CommandLine& extra);
  // Starts a child with `command_line` as it stands (from `CommandLineFor`).
  static std::unique_ptr<ChildProcessLauncher> LaunchCommandLine(
      base::CommandLine command_line,
      int child_process_id,
      Client* client,
      Options options = Options());

  ChildProcessLauncher(const ChildProcessLauncher&) = delete;
  ChildProcessLauncher& operator=(const ChildProcessLauncher&) = delete;
  // Kills a child still running and waits for it.
  ~ChildProcessLauncher();

  // The bound of the child's messages the browser holds unread (arrived,
  // not yet handled) before it ends the child as misbehaving; above the
  // largest message a pipe carries.
  static constexpr size_t kMaxUnreadBytesFromChild = size_t{512} << 20;
#if defined(VIREO_TESTING)
  // Children launched from now on are held to `bytes` instead; 0 restores
  // the bound.
  static void SetMaxUnreadBytesForTesting(size_t bytes);
  // Children launched from now on, and the browser's ends of their links,
  // refuse frames over `bytes` from each other; 0 restores the limit.
  static void SetMaxFrameBytesForTesting(uint32_t bytes);
#endif

  // The browser's end of the child's first pipe; once.
  mojo::ScopedMessagePipeHandle TakeChannel();
  // Ends a child that misbehaves.
  void Terminate();

  // Tells `client` (not owned, may be null) from now on how the child ends.
  void set_client(Client* client) {
    client_ = client;
  }

  int child_process_id() const {
    return child_process_id_;
  }
  pid_t pid() const {
    return pid_;
  }
  // The child with a process descriptor of its own, for signals that must
  // never reach a later process of the same id.
  base::Process DuplicateProcess() const;
  bool has_exited() const {
    return exited_;
  }
  const base::CommandLine& command_line() const {
    return command_line_;
  }

 private:
  ChildProcessLauncher(int child_process_id,
                       pid_t pid,
                       base::CommandLine command_line,
                       Client* client);

  void OnReaped(int status);
  void Kill();

  const int child_process_id_;
  const pid_t pid_;
  // Kept from the launch; -1 when the system gave none.
  int pidfd_ = -1;
  const base::CommandLine command_line_;
  Client* client_;
  bool exited_ = false;
  mojo::IsolatedConnection connection_;
  mojo::ScopedMessagePipeHandle channel_;
  std::mutex reap_lock_;  // Guards `reaped_`, set by the reaper thread.
  bool reaped_ = false;
  std::thread reaper_;
  THREAD_CHECKER(thread_checker_);
  base::WeakPtrFactory<ChildProcessLauncher> weak_factory_{this};
};

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_CHILD_PROCESS_LAUNCHER_H_
