/*
 * Takes a snapshot of the processes under a root from the text files in /proc and measures the
 * renderers among them. The tree is rebuilt from parent links, then command lines pick out the
 * renderers and their memory figures are read. Each file is read separately, so a process may exit
 * between steps; its reads then come back empty and yield -1, false or 0.
 */
#include "bench/process_tree.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace vireo::bench {
namespace {

std::string ReadProcFile(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  return std::string((std::istreambuf_iterator<char>(in)),
                     std::istreambuf_iterator<char>());
}

// The parent of `pid`, or -1.
pid_t ParentOf(pid_t pid) {
  // For "42 (a) b) S 7 1", the text after the last parenthesis is " S 7 1", giving state S and
  // parent 7.
  const std::string text = ReadProcFile(pid, "stat");
  // The command name in parentheses may hold spaces: fields follow the
  // last closing one, the state first and the parent second.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) {
    return -1;
  }
  std::istringstream fields(text.substr(close + 1));
  std::string state;
  pid_t parent = -1;
  fields >> state >> parent;
  return parent;
}

// The value in kilobytes of the first line of `text` that starts with
// `key`.
double KilobytesOf(const std::string& text, const std::string& key) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // Matches at position 0 only, and the colon in the key keeps "Pss:" from matching "Pss_Anon:".
    if (line.rfind(key, 0) == 0) {
      return std::atof(line.c_str() + key.size());
    }
  }
  return 0;
}

}  // namespace

std::vector<pid_t> ProcessTree(pid_t root) {
  std::multimap<pid_t, pid_t> children;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) {
      continue;
    }
    const pid_t pid = std::atoi(name.c_str());
    // A process whose parent can't be read is filed under -1, away from real parents.
    children.emplace(ParentOf(pid), pid);
  }
  std::vector<pid_t> tree = {root};
  // Breadth-first walk; indexing stays valid while push_back grows the vector, where iterators
  // might not.
  for (size_t i = 0; i < tree.size(); ++i) {
    auto [first, last] = children.equal_range(tree[i]);
    for (auto it = first; it != last; ++it) {
      tree.push_back(it->second);
    }
  }
  return tree;
}

bool IsRenderer(pid_t pid) {
  std::string cmdline = ReadProcFile(pid, "cmdline");
  // Arguments are NUL-terminated, so each gains a trailing space, and the search below rejects
  // longer values such as "--type=renderer-x".
  std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
  return cmdline.find("--type=renderer ") != std::string::npos;
}

bool IsForkServer(pid_t pid) {
  std::string cmdline = ReadProcFile(pid, "cmdline");
  std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
  return cmdline.find("--type=fork-server ") != std::string::npos;
}

double RssKilobytes(pid_t pid) {
  return KilobytesOf(ReadProcFile(pid, "status"), "VmRSS:");
}

double PssKilobytes(pid_t pid) {
  return KilobytesOf(ReadProcFile(pid, "smaps_rollup"), "Pss:");
}

std::vector<RendererMemory> RenderersBelow(pid_t root) {
  std::vector<RendererMemory> renderers;
  for (pid_t pid : ProcessTree(root)) {
    if (IsRenderer(pid)) {
      // A renderer that exits after the check above is still listed, with sizes of 0.
      renderers.push_back({pid, RssKilobytes(pid), PssKilobytes(pid)});
    }
  }
  std::sort(renderers.begin(), renderers.end(),
            [](const RendererMemory& a, const RendererMemory& b) {
              return a.rss_kb > b.rss_kb;
            });
  return renderers;
}

}  // namespace vireo::bench
