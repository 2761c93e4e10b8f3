// Listing the recent documents (1,000 shortcuts in the recent folder,
// each read back through the shell-link object) against plain `node`
// listing the same folder and reading every file with `fs`, in the same
// run. Both sides report the best of several single runs.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/base/win/scoped_com_initializer.h"
#include "platform/win/shell_link.h"
#include "src/api/app/recent_documents.h"

namespace {

constexpr int kShortcuts = 1000;
constexpr int kRuns = 10;

// WriteShortcuts sets both paths before anything is timed. g_home is the temporary root that main
// removes at the end, and g_recent is the folder inside it that holds the shortcuts.
std::string g_home;
std::string g_recent;

// Needs at least one time, since the minimum of an empty list would dereference its end. As a
// benchmark statistic it receives the times of the repetitions.
double Fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

bool WriteShortcuts() {
  // In the system's temporary folder (TMPDIR when set).
  std::string home_template =
      (std::filesystem::temp_directory_path() / "vireo-recent-bench-XXXXXX")
          .string();
  char* home = mkdtemp(home_template.data());
  if (!home) {
    return false;
  }
  g_home = home;
  g_recent = g_home + "/data/Recent";
  std::filesystem::create_directories(g_recent);
  // Must happen before GetRecentDocuments runs, because the shortcuts lie in Recent under this
  // data directory and not in the user's own.
  setenv("XDG_DATA_HOME", (g_home + "/data").c_str(), 1);
  // Keeps COM initialized on this thread until the function returns, which spans the saves below.
  base::win::ScopedCOMInitializer com;
  // Only shortcuts are written here; the report files they point to are not created.
  for (int i = 0; i < kShortcuts; ++i) {
    win::ShellLinkData link;
    link.path = base::UTF8ToUTF16(g_home + "/documents/report-" +
                                  std::to_string(i) + ".txt");
    link.app_user_model_id = u"Vireo.Bench";
    const std::string file =
        g_recent + "/report-" + std::to_string(i) + ".txt.lnk";
    if (FAILED(win::SaveShellLink(base::UTF8ToUTF16(file).c_str(), link))) {
      return false;
    }
  }
  return true;
}

void BM_GetRecentDocuments(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string> documents = vireo::GetRecentDocuments();
    // A listing that came back short would look fast, so it is reported as an error instead of a
    // time.
    if (documents.size() != kShortcuts) {
      state.SkipWithError("not every shortcut was read");
    }
    benchmark::DoNotOptimize(documents.data());
  }
}
// One iteration per repetition makes each of the ten times a single full listing. The statistic
// has to be called "min", since RatioReporter::ReportRuns picks aggregates by that name or
// "median".
BENCHMARK(BM_GetRecentDocuments)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kRuns)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", &Fastest);

// Plain node: list the folder, read each shortcut and take its target
// line; the best of the same number of runs, in milliseconds.
double RunNode() {
  // The script sits between single quotes in the shell command, so it must contain none itself.
  // With -e there is no script path in argv, which makes argv[1] the folder. A line
  // "path=/a/b.txt" yields "/a/b.txt" after slice(5), and only all-ASCII lines count. Any total
  // other than 1000 exits before printing.
  const std::string script =
      "const fs = require(\"fs\"); const dir = process.argv[1]; "
      "let best = Infinity; "
      "for (let run = 0; run < " +
      std::to_string(kRuns) +
      "; ++run) { const start = process.hrtime.bigint(); const out = []; "
      "for (const name of fs.readdirSync(dir)) { "
      "if (!name.toLowerCase().endsWith(\".lnk\")) continue; "
      "const text = fs.readFileSync(dir + \"/\" + name, \"utf8\"); "
      "const line = text.split(\"\\n\").find((l) => l.startsWith(\"path=\")); "
      "if (line && /^[\\x00-\\x7f]*$/.test(line)) out.push(line.slice(5)); } "
      "const ms = Number(process.hrtime.bigint() - start) / 1e6; "
      "if (out.length !== " +
      std::to_string(kShortcuts) +
      ") process.exit(1); best = Math.min(best, ms); } console.log(best);";
  const std::string command =
      "node -e '" + script + "' " + g_recent + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  double ms = -1;
  if (pipe) {
    // When node is absent or the script exits early there is no number to read, and the result
    // stays -1 for main to recognize.
    if (fscanf(pipe, "%lf", &ms) != 1) {
      ms = -1;
    }
    pclose(pipe);
  }
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (!WriteShortcuts()) {
    fprintf(stderr, "could not write the benchmark's shortcuts\n");
    return 1;
  }
  const double node_ms = RunNode();
  benchmark::Initialize(&argc, argv);
  // Both strings are lookup keys: the first must equal the registered function's name, the second
  // the name given to AddExternalTime below. If node gave no time, Finalize prints this pair as
  // not measured.
  vireo::bench::RatioReporter reporter(vireo::bench::RatioReporter::Pairs{
      {"BM_GetRecentDocuments", "node fs listing and reading"}});
  if (node_ms >= 0) {
    printf("node fs listing and reading %10.2f ms\n", node_ms);
    // Milliseconds match the unit set on BM_GetRecentDocuments, as the ratio divides the raw
    // numbers.
    reporter.AddExternalTime("node fs listing and reading", node_ms);
  } else {
    fprintf(stderr, "plain node did not run: no ratio\n");
  }
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Comes last because the benchmark reads the shortcuts from this folder during the run.
  std::filesystem::remove_all(g_home);
  return 0;
}
