// Reading every file of a packed archive through fs, integrity checks on,
// against reading the same files unpacked on disk: a few thousand files,
// a few tens of MB. Each iteration runs the real executable, and only the
// application's own reading is timed.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "tests/support/archive_packer.h"

extern char** environ;

namespace {

constexpr int kFolders = 40;
constexpr int kFilesPerFolder = 75;
constexpr size_t kFileSize = 10000;

// Walks the tree at BENCH_ROOT, reads every file and prints the seconds it
// took and the bytes read.
constexpr char kMainScript[] = R"(
const fs = require('fs');
const path = require('path');
const root = process.env.BENCH_ROOT || path.join(__dirname, 'tree');
const start = process.hrtime.bigint();
let bytes = 0;
for (const folder of fs.readdirSync(root)) {
  const dir = path.join(root, folder);
  for (const name of fs.readdirSync(dir)) {
    bytes += fs.readFileSync(path.join(dir, name)).length;
  }
}
const seconds = Number(process.hrtime.bigint() - start) / 1e9;
console.log(`${seconds} ${bytes}`);
require('vireo').app.quit();
)";

std::string g_dir;
std::string g_executable;
std::string g_built_executable;
std::string g_list;

void WriteFile(const std::string& path, const std::string& contents) {
  std::filesystem::create_directories(
      std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << contents;
}

// The fixture: the tree on disk, the same tree packed with integrity
// records under the assets directory of a copy of the executable whose
// integrity checks are on, and the list naming the archive's header.
bool MakeFixture(const std::string& bench_dir) {
  base::FilePath made;
  if (!base::CreateNewTempDirectory("archive-read-bench", &made)) {
    return false;
  }
  g_dir = made.value();
  vireo::test::ArchivePacker packer(/*with_integrity=*/true);
  packer.AddFile("package.json", R"({"main": "main.js"})");
  packer.AddFile("main.js", kMainScript);
  for (int folder = 0; folder < kFolders; ++folder) {
    for (int file = 0; file < kFilesPerFolder; ++file) {
      std::string name = "tree/d" + std::to_string(folder) + "/f" +
                         std::to_string(file) + ".txt";
      std::string contents(kFileSize, static_cast<char>('a' + file % 26));
      WriteFile(g_dir + "/plain/" + name, contents);
      packer.AddFile(name, contents);
    }
  }
  WriteFile(g_dir + "/plain/package.json", R"({"main": "main.js"})");
  WriteFile(g_dir + "/plain/main.js", kMainScript);
  if (!packer.Write(g_dir + "/resources/app.tova") ||
      !packer.Write(g_dir + "/unchecked/app.tova")) {
    return false;
  }
  g_built_executable = bench_dir + "/../vireo";
  std::ifstream in(g_built_executable, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)),
                    std::istreambuf_iterator<char>());
  const std::string marker = "vireo-build-flags:";
  size_t at = bytes.find(marker);
  if (at == std::string::npos) {
    return false;
  }
  bytes[at + marker.size() + 4] = '1';
  g_executable = g_dir + "/vireo";
  WriteFile(g_executable, bytes);
  std::filesystem::permissions(g_executable, std::filesystem::perms::owner_all);
  g_list = g_dir + "/integrity.json";
  WriteFile(g_list, R"([{"file": "resources/app.tova", "alg": "sha256", )"
                    R"("value": ")" +
                        vireo::test::Sha256HexForTesting(packer.HeaderText()) +
                        R"("}])");
  return true;
}

// Seconds the application spent reading, or negative when it failed.
double RunOnce(const std::string& executable,
               const std::vector<std::string>& extra_args,
               const std::string& root) {
  std::vector<std::string> env_strings = {
      "VIREO_TEST_ARCHIVE_INTEGRITY_LIST=" + g_list, "BENCH_ROOT=" + root};
  for (char** entry = environ; *entry; ++entry) {
    if (std::string(*entry).rfind("VIREO_NODE_MODE=", 0) != 0) {
      env_strings.emplace_back(*entry);
    }
  }
  std::vector<std::string> args = {executable};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  std::vector<char*> argv;
  for (std::string& arg : args) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : env_strings) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  pid_t pid;
  int spawned =
      posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string output;
  char buffer[256];
  ssize_t n;
  while (spawned == 0 && (n = read(out[0], buffer, sizeof(buffer))) > 0) {
    output.append(buffer, static_cast<size_t>(n));
  }
  close(out[0]);
  if (spawned != 0) {
    return -1;
  }
  int status;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  const std::string expected_bytes =
      " " + std::to_string(kFolders * kFilesPerFolder * kFileSize);
  if (output.find(expected_bytes) == std::string::npos) {
    return -1;
  }
  return std::strtod(output.c_str(), nullptr);
}

void RunReads(benchmark::State& state,
              const std::vector<std::string>& args,
              const std::string& root,
              const std::string& executable = g_executable) {
  for (auto _ : state) {
    double seconds = RunOnce(executable, args, root);
    if (seconds < 0) {
      state.SkipWithError("the application did not read every file");
      return;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_PlainFiles(benchmark::State& state) {
  RunReads(state, {g_dir + "/plain"}, g_dir + "/plain/tree");
}
BENCHMARK(BM_PlainFiles)->UseManualTime()->Unit(benchmark::kMillisecond);

// The archive is found in the executable's resources, so it is checked.
void BM_PackedArchive(benchmark::State& state) {
  RunReads(state, {}, g_dir + "/resources/app.tova/tree");
}
BENCHMARK(BM_PackedArchive)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same archive run by the executable as built, whose assets directory
// it is not under: never checked.
void BM_PackedArchiveUnchecked(benchmark::State& state) {
  RunReads(state, {g_dir + "/unchecked/app.tova"},
           g_dir + "/unchecked/app.tova/tree", g_built_executable);
}
BENCHMARK(BM_PackedArchiveUnchecked)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string self = argv[0];
  if (!MakeFixture(self.substr(0, self.rfind('/')))) {
    return 1;
  }
  int result = vireo::bench::RunWithRatios(argc, argv, {"BM_PlainFiles"});
  std::filesystem::remove_all(g_dir);
  return result;
}
