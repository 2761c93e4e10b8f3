/*
 * Starts child processes, each joined to the browser by a socket pair, and tells a client how each
 * one ended. The Launch overloads settle an id and a command line and pass both to
 * LaunchCommandLine, which starts the child through the fork server or posix_spawn, connects the
 * browser's end and starts a thread that waits for the child. That thread and Kill share reaped_
 * under reap_lock_, so that a signal goes out only while the pid is still the child's. The exit
 * status returns to the launching thread as a task that runs OnReaped.
 */
#include "platform/content/public/browser/child_process_launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/logging.h"
#include "platform/base/path_service.h"
#include "platform/base/strings/string_number_conversions.h"
#include "platform/content/browser/fork_server_host.h"
#include "platform/content/public/browser/child_process_host.h"
#include "platform/content/public/browser/content_browser_client.h"
#include "platform/content/public/common/content_client.h"
#include "platform/content/public/common/content_paths.h"
#include "platform/content/public/common/content_switches.h"

extern char** environ;

namespace content {
namespace {

// A test's bound of unread bytes; 0: the launcher's own.
size_t g_max_unread_bytes_for_testing = 0;

#if defined(VIREO_TESTING)
// A test's lower bound on frames read on both ends of new children's
// links; 0: the links' own.
uint32_t g_max_frame_bytes_for_testing = 0;
#endif

size_t MaxUnreadBytesFromChild() {
  return g_max_unread_bytes_for_testing
             ? g_max_unread_bytes_for_testing
             : ChildProcessLauncher::kMaxUnreadBytesFromChild;
}

// The descriptor the child finds its socket at.
constexpr int kChildChannelFd = 3;

// The browser's own numbering, apart from the system's pids: the first child gets 1, the next 2.
// An id is used up even when the launch that took it fails.
std::atomic<int> g_next_child_process_id{1};

// Closes a descriptor handed to the launch on every road out of it.
struct OwnedFd {
  int fd = -1;
  ~OwnedFd() {
    if (fd >= 0) {
      close(fd);
    }
  }
};

// "NAME=value" texts: the browser's environment with `options`' entries
// over it, or those entries alone.
std::vector<std::string> ChildEnvironment(
    const ChildProcessLauncher::Options& options) {
  // Keyed by name, so an entry of the options replaces the browser's of the same name rather than
  // standing beside it; the result comes out sorted by name.
  std::map<std::string, std::string> merged;
  if (!options.clear_environment) {
    for (char** entry = environ; *entry; ++entry) {
      std::string text(*entry);
      // Only the first equals sign splits: "A=b=c" becomes the name "A" and the value "b=c". An
      // entry without one is dropped.
      size_t equals = text.find('=');
      if (equals != std::string::npos) {
        merged[text.substr(0, equals)] = text.substr(equals + 1);
      }
    }
  }
  for (const auto& [name, value] : options.environment) {
    merged[name] = value;
  }
  std::vector<std::string> result;
  result.reserve(merged.size());
  for (const auto& [name, value] : merged) {
    result.push_back(name + "=" + value);
  }
  return result;
}

// Whether the fork server can start this child as a spawn would: a
// renderer that names no descriptor of the browser's by number.
bool ForkServerCanLaunch(const base::CommandLine& command_line) {
  // Three conditions must hold: the server runs, the type is renderer, and the log-file switch is
  // not a number. A log file given as "5" names a descriptor the browser would pass on by
  // inheritance, so that child is spawned; a path, or no such switch, fails to parse and lets the
  // server be used.
  if (!ForkServerHost::IsRunning() ||
      command_line.GetSwitchValueASCII(switches::kProcessType) !=
          switches::kRendererProcess) {
    return false;
  }
  int inherited = 0;
  return !base::StringToInt(
      command_line.GetSwitchValueASCII(switches::kLogFile), &inherited);
}

}  // namespace

ChildProcessLauncher::Options::Options() = default;
ChildProcessLauncher::Options::Options(Options&&) = default;
ChildProcessLauncher::Options& ChildProcessLauncher::Options::operator=(
    Options&&) = default;
ChildProcessLauncher::Options::~Options() = default;

// static
int ChildProcessHost::GenerateChildProcessUniqueId() {
  return g_next_child_process_id++;
}

// static
std::unique_ptr<ChildProcessLauncher> ChildProcessLauncher::Launch(
    const std::string& process_type,
    const base::CommandLine& extra,
    Client* client) {
  return Launch(process_type, ChildProcessHost::GenerateChildProcessUniqueId(),
                extra, client, Options());
}

// static
std::unique_ptr<ChildProcessLauncher> ChildProcessLauncher::Launch(
    const std::string& process_type,
    const base::CommandLine& extra,
    Client* client,
    Options options) {
  return Launch(process_type, ChildProcessHost::GenerateChildProcessUniqueId(),
                extra, client, std::move(options));
}

// static
std::unique_ptr<ChildProcessLauncher> ChildProcessLauncher::Launch(
    const std::string& process_type,
    int child_process_id,
    const base::CommandLine& extra,
    Client* client,
    Options options) {
  base::CommandLine command_line =
      CommandLineFor(process_type, child_process_id, extra);
  if (command_line.GetProgram().empty()) {
    // LaunchCommandLine, which otherwise takes over these descriptors, is not reached on this
    // road, so they are closed here.
    OwnedFd stdout_fd{options.stdout_fd};
    OwnedFd stderr_fd{options.stderr_fd};
    LOG(ERROR) << "no child-process executable";
    return nullptr;
  }
  return LaunchCommandLine(std::move(command_line), child_process_id, client,
                           std::move(options));
}

// static
base::CommandLine ChildProcessLauncher::CommandLineFor(
    const std::string& process_type,
    int child_process_id,
    const base::CommandLine& extra) {
  base::FilePath program;
  if (!base::PathService::Get(CHILD_PROCESS_EXE, &program)) {
    // An empty program is how failure is told; Launch checks for it before starting anything.
    return base::CommandLine(base::CommandLine::NO_PROGRAM);
  }
  const int id = child_process_id;
  base::CommandLine command_line(program);
  command_line.AppendSwitchASCII(switches::kProcessType, process_type);
  // Only the switches of `extra` and its arguments are taken; the program stays the one looked up
  // above.
  command_line.AppendArguments(extra, /*include_program=*/false);
  if (ContentClient* content_client = GetContentClient()) {
    if (ContentBrowserClient* browser = content_client->browser()) {
      browser->AppendExtraCommandLineSwitches(&command_line, id);
    }
  }
  // Tells the child the number its socket will have, which must match the dup2 target in
  // LaunchCommandLine.
  command_line.AppendSwitchASCII(switches::kMojoPlatformChannelHandle,
                                 std::to_string(kChildChannelFd));
#if defined(VIREO_TESTING)
  if (g_max_frame_bytes_for_testing) {
    command_line.AppendSwitchASCII(
        switches::kMaxFrameBytesForTesting,
        std::to_string(g_max_frame_bytes_for_testing));
  }
#endif
  return command_line;
}

// static
std::unique_ptr<ChildProcessLauncher> ChildProcessLauncher::LaunchCommandLine(
    base::CommandLine command_line,
    int child_process_id,
    Client* client,
    Options options) {
  // Taken out of `options`, leaving -1 there, so that these two locals are the sole owners. They
  // close the browser's copies on return, after the child has received its own.
  OwnedFd stdout_fd{std::exchange(options.stdout_fd, -1)};
  OwnedFd stderr_fd{std::exchange(options.stderr_fd, -1)};
  const int id = child_process_id;
  int fds[2];
  // Close-on-exec keeps both ends out of other programs the browser starts meanwhile; a stray copy
  // of the child's end would hold the channel open after this child died.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    LOG(ERROR) << "socketpair: " << strerror(errno);
    return nullptr;
  }
  mojo::PlatformHandle browser_end(fds[0]);
  mojo::PlatformHandle child_end(fds[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 clears close-on-exec on the child's copy only.
  posix_spawn_file_actions_adddup2(&actions, child_end.fd(), kChildChannelFd);
  if (stdout_fd.fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, stdout_fd.fd, STDOUT_FILENO);
  }
  if (stderr_fd.fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, stderr_fd.fd, STDERR_FILENO);
  }
  if (!options.current_directory.empty()) {
    posix_spawn_file_actions_addchdir_np(
        &actions, options.current_directory.value().c_str());
  }
  // A copy that must outlive the start and stay unresized: `argv` holds bare pointers into its
  // strings, ended by the null that exec requires.
  std::vector<std::string> args = command_line.argv();
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  const bool own_environment =
      options.clear_environment || !options.environment.empty();
  // Declared outside the branch because `envp` points into these texts until posix_spawn has
  // returned.
  std::vector<std::string> env_texts;
  std::vector<char*> envp;
  if (own_environment) {
    env_texts = ChildEnvironment(options);
    for (std::string& text : env_texts) {
      envp.push_back(text.data());
    }
    envp.push_back(nullptr);
  }
  pid_t pid = -1;
  if (ForkServerCanLaunch(command_line)) {
    ForkRequest request;
    request.argv = args;
    // The request always spells out a whole environment: without overrides, default options yield
    // a copy of the browser's current one, where posix_spawn below is simply given `environ`.
    request.environment =
        own_environment ? env_texts : ChildEnvironment(Options());
    request.current_directory = options.current_directory.value();
    request.has_stdout = stdout_fd.fd >= 0;
    request.has_stderr = stderr_fd.fd >= 0;
    pid = ForkServerHost::Launch(request, child_end.fd(), stdout_fd.fd,
                                 stderr_fd.fd);
  }
  int error = 0;
  // Reached with pid still -1 when the server was not asked, and also when it was asked and gave
  // no pid, so a failed request falls back to an ordinary spawn.
  if (pid <= 0) {
    error = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(),
                        own_environment ? envp.data() : environ);
  }
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error code rather than setting errno, hence the local variable in the
  // message.
  if (error != 0) {
    LOG(ERROR) << "cannot start " << args[0] << ": " << strerror(error);
    return nullptr;
  }
  // The browser must drop its copy of the child's end; while it held one, the child's death would
  // not show as end-of-file on the browser's end.
  child_end.reset();

  std::unique_ptr<ChildProcessLauncher> launcher(
      new ChildProcessLauncher(id, pid, command_line, client));
  // Opened before the reaper thread exists: an unreaped child keeps its pid, so the descriptor
  // cannot refer to some later process.
  launcher->pidfd_ = base::OpenProcessDescriptor(pid);
  launcher->channel_ = launcher->connection_.Connect(
      std::move(browser_end), mojo::IsolatedConnection::Side::kInviter);
  // A child that sends faster than the browser handles its messages is
  // ended rather than let grow the browser's memory; so is one that sends
  // what the browser refuses. Killed at once, on the reading thread, so
  // that the child never sees its channel end and exits as if asked to.
  launcher->connection_.SetUnreadLimit(MaxUnreadBytesFromChild(),
                                       base::OnceClosure());
  // Bound to a separate process object, not to the launcher, so the handler needs neither the
  // launcher's lock nor its lifetime.
  launcher->connection_.SetRefusalHandler(base::BindOnce(
      [](base::Process child) { child.Terminate(0, /*wait=*/false); },
      launcher->DuplicateProcess()));
  // Joined by the destructor, so it may use the launcher's lock.
  ChildProcessLauncher* raw = launcher.get();
  // The task runner and the weak pointer are taken here, on the launching thread, and only carried
  // by the new one; OnReaped is then run where the launcher lives.
  launcher->reaper_ = std::thread(
      [raw, pid, runner = base::SingleThreadTaskRunner::GetCurrentDefault(),
       weak = launcher->weak_factory_.GetWeakPtr()] {
        // Wait without reaping, so that the id stays the child's while a
        // kill may still name it.
        siginfo_t info{};
        while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) <
                   0 &&
               errno == EINTR) {
        }
        int status = 0;
        {
          // The child has already exited, so waitpid does not hold the lock for long. Reaping and
          // setting reaped_ form one step for Kill: it signals before the pid is released, or not
          // at all.
          std::lock_guard<std::mutex> guard(raw->reap_lock_);
          while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
          }
          raw->reaped_ = true;
        }
        runner->PostTask(
            FROM_HERE,
            base::BindOnce(&ChildProcessLauncher::OnReaped, weak, status));
      });
  return launcher;
}

ChildProcessLauncher::ChildProcessLauncher(int child_process_id,
                                           pid_t pid,
                                           base::CommandLine command_line,
                                           Client* client)
    : child_process_id_(child_process_id),
      pid_(pid),
      command_line_(std::move(command_line)),
      client_(client) {}

// The order matters: the kill makes the reaper's wait end, the join keeps the lock and reaped_
// alive until the thread is done with them, and only then is the descriptor closed. An exit task
// still queued finds its weak pointer dead, so the client hears nothing of this end.
ChildProcessLauncher::~ChildProcessLauncher() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  Kill();
  if (reaper_.joinable()) {
    reaper_.join();
  }
  if (pidfd_ >= 0) {
    close(pidfd_);
  }
}

base::Process ChildProcessLauncher::DuplicateProcess() const {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  // Each caller gets a fresh duplicate, which stays open when the destructor closes pidfd_; -1 is
  // passed on when no descriptor could be had.
  return base::Process(pid_,
                       pidfd_ < 0 ? -1 : fcntl(pidfd_, F_DUPFD_CLOEXEC, 0));
}

#if defined(VIREO_TESTING)
// static
void ChildProcessLauncher::SetMaxUnreadBytesForTesting(size_t bytes) {
  g_max_unread_bytes_for_testing = bytes;
}

// static
void ChildProcessLauncher::SetMaxFrameBytesForTesting(uint32_t bytes) {
  g_max_frame_bytes_for_testing = bytes;
  // The browser's end takes the bound here, while children launched later get it through the
  // switch added in CommandLineFor.
  mojo::IsolatedConnection::SetMaxFrameBytesForTesting(bytes);
}
#endif

mojo::ScopedMessagePipeHandle ChildProcessLauncher::TakeChannel() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  return std::move(channel_);
}

void ChildProcessLauncher::Terminate() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  Kill();
}

// Does not wait for the child to end; the reaper notices that and reports it. Repeated calls, or
// one after the child was reaped, do no harm.
void ChildProcessLauncher::Kill() {
  std::lock_guard<std::mutex> guard(reap_lock_);
  if (!reaped_) {
    kill(pid_, SIGKILL);
  }
}

// Death by signal counts as a crash, the launcher's own kill included: Terminate leads to
// OnChildProcessCrashed(9), while a child that calls exit(3) leads to OnChildProcessExited(3). The
// client call comes last, so no member is touched after it.
void ChildProcessLauncher::OnReaped(int status) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  exited_ = true;
  if (!client_) {
    return;
  }
  if (WIFSIGNALED(status)) {
    client_->OnChildProcessCrashed(WTERMSIG(status));
    return;
  }
  client_->OnChildProcessExited(WEXITSTATUS(status));
}

}  // namespace content
