#ifndef TESTS_SUPPORT_CHILD_PROCESS_H_
#define TESTS_SUPPORT_CHILD_PROCESS_H_

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vireo::test {

struct ChildResult {
  // The exit status (0-255), or -signal when a signal ended the child.
  int exit_code = 0;
  bool timed_out = false;
  std::string out;
  std::string err;
};

struct ChildOptions {
  // Added to (or, with an empty optional, removed from) the test's own
  // environment.
  std::map<std::string, std::optional<std::string>> env;
  std::chrono::milliseconds timeout{30000};
};

// Runs `argv` (argv[0] is the program's path) to completion, with standard
// input from /dev/null, collecting its output. A child still running at the
// deadline is killed and reported as timed out.
ChildResult RunChild(const std::vector<std::string>& argv,
                     const ChildOptions& options = {});

// The build directory the tests were built in (from VIREO_BUILD_DIR, which
// ctest sets), and the executable in it.
std::string BuildDir();
// The source tree (from VIREO_SOURCE_DIR, which the test main sets).
std::string SourceDir();
std::string VireoExecutable();

// A fresh directory under the test's temporary directory, removed with its
// contents when the test process exits.
std::string MakeTempDir();

std::string ReadFileOrEmpty(const std::string& path);
// The lines of a file, without their ends; none when it cannot be read.
std::vector<std::string> ReadLines(const std::string& path);

// Whether `pid` is still a running (not ended, not zombie) process.
bool IsRunning(int pid);
// The process ids an app printed on its line starting with `label` and a
// space ("RENDERERS 12 13"); none without such a line.
std::vector<int> PidsPrinted(const std::string& out, const std::string& label);

}  // namespace vireo::test

#endif  // TESTS_SUPPORT_CHILD_PROCESS_H_
