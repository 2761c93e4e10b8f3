/*
 * Runs a program under test and collects its output, and gives tests their paths, temporary
 * directories and small file and process queries. RunChild builds an environment, spawns the
 * program with its output on two pipes, drains both under one deadline and then reaps the process.
 * The first child's environment also makes a configuration directory through MakeTempDir, which
 * later children of the same test process share. MakeTempDir records each directory in a
 * process-wide list that an exit handler deletes.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

extern char** environ;

namespace vireo::test {
namespace {

// Sanitized builds run several times slower: a child gets that much longer
// before it counts as hung.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSlowdown = 4;
#else
constexpr int kSlowdown = 1;
#endif

// Merges in rising priority: inherited variables, then the two set here, then `options.env`, so a
// caller can override or remove any of them. The map keeps one value per name.
std::vector<std::string> ChildEnvironment(const ChildOptions& options) {
  std::map<std::string, std::string> vars;
  for (char** entry = environ; *entry; ++entry) {
    // Splits at the first '=' only, so "A=b=c" gives the name "A" and the value "b=c".
    const char* equals = strchr(*entry, '=');
    if (equals) {
      vars[std::string(*entry, static_cast<size_t>(equals - *entry))] =
          equals + 1;
    }
  }
  // Each test's children keep their application folders in a folder of
  // that test's own: nothing lands in the user's configuration, and no
  // state of an earlier run (zoom levels, preferences) reaches a later one.
  static const std::string config_home = MakeTempDir();
  if (!config_home.empty()) {
    vars["XDG_CONFIG_HOME"] = config_home;
  }
  // Test apps that watch their own time scale it by this.
  if (kSlowdown > 1) {
    vars["VIREO_TEST_SLOWDOWN"] = std::to_string(kSlowdown);
  }
  for (const auto& [name, value] : options.env) {
    if (value) {
      vars[name] = *value;
    } else {
      vars.erase(name);
    }
  }
  std::vector<std::string> result;
  for (const auto& [name, value] : vars) {
    result.push_back(name + "=" + value);
  }
  return result;
}

// The pointers lead into `strings`, which must stay alive and unchanged while they are in use. The
// closing null is the end mark posix_spawn expects of both its arrays.
std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) {
    result.push_back(s.data());
  }
  result.push_back(nullptr);
  return result;
}

}  // namespace

ChildResult RunChild(const std::vector<std::string>& argv,
                     const ChildOptions& options) {
  ChildResult result;
  int out_pipe[2];
  int err_pipe[2];
  // Close-on-exec keeps the original pipe ends out of the child; the copies dup2 makes on its
  // standard output and error lack the flag and stay open.
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
    result.exit_code = -1;
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Children never wait for input from the test's terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null",
                                   O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);

  std::vector<std::string> args = argv;
  std::vector<std::string> env = ChildEnvironment(options);
  std::vector<char*> c_args = CStrings(args);
  std::vector<char*> c_env = CStrings(env);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, c_args[0], &actions, nullptr, c_args.data(),
                            c_env.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its own write ends, or the reads below would never see end of file and
  // the loop would last until the deadline.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (spawned != 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    result.exit_code = -1;
    // posix_spawn returns the error number itself, so it is read from `spawned` and not from
    // errno.
    result.err = "spawn failed: " + std::string(strerror(spawned));
    return result;
  }

  auto deadline =
      std::chrono::steady_clock::now() + options.timeout * kSlowdown;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_fds = 2;
  // Both pipes are drained together: a child blocked on a full error pipe would never finish its
  // output. The loop ends when both have closed or time is up.
  while (open_fds > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    // A failed poll, as when a signal interrupts it, is retried with the time left worked out
    // anew.
    if (poll(fds, 2, static_cast<int>(left.count())) < 0) {
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      // POLLHUP counts too, since a closed pipe may report only that, and the read of 0 bytes is
      // what retires it.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) {
        continue;
      }
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof(buffer));
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
        continue;
      }
      close(fds[i].fd);
      // poll skips negative descriptors, so the other pipe keeps its index and its sink.
      fds[i].fd = -1;
      --open_fds;
    }
  }
  for (pollfd& fd : fds) {
    if (fd.fd >= 0) {
      close(fd.fd);
    }
  }
  int status = 0;
  // Reaps the child after a kill as well, so no zombie remains.
  waitpid(pid, &status, 0);
  // Exit status 3 gives 3; death by SIGKILL (9) gives -9.
  result.exit_code =
      WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return result;
}

std::string BuildDir() {
  const char* dir = getenv("VIREO_BUILD_DIR");
  return dir ? dir : "build";
}

std::string SourceDir() {
  const char* dir = getenv("VIREO_SOURCE_DIR");
  return dir ? dir : ".";
}

std::string VireoExecutable() {
  return BuildDir() + "/vireo";
}

namespace {

// Directories made by this test process, removed when it exits so that runs
// leave nothing behind (copies of the executable among them).
struct TempDirs {
  // The process that made the first directory; 0 until then.
  pid_t owner = 0;
  std::vector<std::string> paths;
};

TempDirs& MadeTempDirs() {
  // Never deleted, so the list is still there when the exit handler runs.
  static TempDirs* dirs = new TempDirs();
  return *dirs;
}

void RemoveMadeTempDirs() {
  TempDirs& dirs = MadeTempDirs();
  // A forked child that exits normally must not take its parent's folders.
  if (dirs.owner != getpid()) {
    return;
  }
  for (const std::string& path : dirs.paths) {
    std::error_code error;
    std::filesystem::remove_all(path, error);
  }
}

}  // namespace

std::string MakeTempDir() {
  const char* tmp = getenv("TMPDIR");
  std::string pattern =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/vireo-test-XXXXXX";
  // mkdtemp replaces the X's in place, so `pattern` then holds the real path.
  if (!mkdtemp(pattern.data())) {
    return {};
  }
  TempDirs& dirs = MadeTempDirs();
  if (dirs.owner == 0) {
    dirs.owner = getpid();
    atexit(&RemoveMadeTempDirs);
  }
  dirs.paths.push_back(pattern);
  return pattern;
}

std::string ReadFileOrEmpty(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::string text = ReadFileOrEmpty(path);
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    lines.push_back(text.substr(start, end - start));
    // Without a final newline this passes the end and stops the loop. "a\n\nb\n" gives "a", "" and
    // "b", with no empty line after the last newline.
    start = end + 1;
  }
  return lines;
}

bool IsRunning(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)),
                   std::istreambuf_iterator<char>());
  // The command name stands in parentheses and may itself hold spaces or ')', so the state letter
  // is found two places after the last ')'. A process that is gone has no stat file, and the empty
  // text gives false.
  size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() &&
         text[close + 2] != 'Z' && text[close + 2] != 'X';
}

std::vector<int> PidsPrinted(const std::string& out, const std::string& label) {
  std::vector<int> pids;
  const std::string prefix = label + " ";
  size_t at = out.find(prefix);
  if (at == std::string::npos) {
    return pids;
  }
  at += prefix.size();
  // Cuts at the line's end, or at the end of `out` if no newline follows. Reading stops at the
  // first word that is not a number.
  std::istringstream line(out.substr(at, out.find('\n', at) - at));
  for (int pid = 0; line >> pid;) {
    pids.push_back(pid);
  }
  return pids;
}

}  // namespace vireo::test
