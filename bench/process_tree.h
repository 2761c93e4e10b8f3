#ifndef BENCH_PROCESS_TREE_H_
#define BENCH_PROCESS_TREE_H_

#include <sys/types.h>

#include <string>
#include <vector>

namespace vireo::bench {

// `root` and every process below it, read from /proc.
std::vector<pid_t> ProcessTree(pid_t root);

// Whether the process was started as a page renderer (its command line
// says `--type=renderer`, as both this runtime's and Chromium's do).
bool IsRenderer(pid_t pid);
// Whether the process is the runtime's renderer fork server.
bool IsForkServer(pid_t pid);

// Kilobytes of the process's resident and proportional set sizes; 0 when
// it is gone.
double RssKilobytes(pid_t pid);
double PssKilobytes(pid_t pid);

// The renderers below `root`, largest resident set first.
struct RendererMemory {
  pid_t pid = 0;
  double rss_kb = 0;
  double pss_kb = 0;
};
std::vector<RendererMemory> RenderersBelow(pid_t root);

}  // namespace vireo::bench

#endif  // BENCH_PROCESS_TREE_H_
