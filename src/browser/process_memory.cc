/*
 * Reads the memory figures of a process from its Linux /proc status file. The whole text is loaded
 * first, then searched once for each of four keys; if one is missing the result is empty, not
 * partly filled.
 */
#include "src/browser/process_memory.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace vireo {
namespace {

// A `Key: value kB` figure of `text`'s lines; empty when absent.
std::optional<uint64_t> FindKilobytes(const std::string& text,
                                      std::string_view key) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    std::string_view line(text.data() + start, end - start);
    // The colon must follow the key directly, so a longer name starting with the key does not
    // match. The size test comes first, so that line[key.size()] exists.
    if (line.size() > key.size() && line.substr(0, key.size()) == key &&
        line[key.size()] == ':') {
      const std::string value(line.substr(key.size() + 1));
      char* end = nullptr;
      // Skips the blanks before the number and stops at the unit: "  1234 kB" gives 1234.
      const unsigned long long figure = std::strtoull(value.c_str(), &end, 10);
      if (end == value.c_str()) {
        return std::nullopt;
      }
      return figure;
    }
    // For a last line without a newline this lands past the end and stops the loop.
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace

std::optional<ProcessMemoryFigures> ReadProcessMemoryFigures(pid_t pid) {
  const std::string path = pid == 0
                               ? std::string("/proc/self/status")
                               : "/proc/" + std::to_string(pid) + "/status";
  // Read whole first: the figures must come from one moment.
  std::ifstream file(path);
  if (!file) {
    return std::nullopt;
  }
  std::string text((std::istreambuf_iterator<char>(file)),
                   std::istreambuf_iterator<char>());
  std::optional<uint64_t> resident = FindKilobytes(text, "VmRSS");
  std::optional<uint64_t> anonymous = FindKilobytes(text, "RssAnon");
  std::optional<uint64_t> file_backed = FindKilobytes(text, "RssFile");
  std::optional<uint64_t> shmem = FindKilobytes(text, "RssShmem");
  if (!resident || !anonymous || !file_backed || !shmem) {
    return std::nullopt;
  }
  // With 300 KB file-backed and 20 KB shared memory, `shared` is 320.
  return ProcessMemoryFigures{*resident, *anonymous, *file_backed + *shmem};
}

}  // namespace vireo
