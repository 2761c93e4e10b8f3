/*
 * Keeps a process-wide list of stage names in call order behind one mutex. Record appends to it
 * and, in testing builds, also to a file named by an environment variable, still under the lock.
 */
#include "platform/content/public/app/stage_trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace content {
namespace {

struct Trace {
  std::mutex lock;  // Guards `stages`.
  std::vector<std::string> stages;
};

Trace& GetTrace() {
  // Never deleted, so stages can still be recorded while static objects are being destroyed at
  // exit.
  static Trace* trace = new Trace;
  return *trace;
}

}  // namespace

void StageTrace::Record(std::string_view stage) {
  Trace& trace = GetTrace();
  std::lock_guard<std::mutex> guard(trace.lock);
  trace.stages.emplace_back(stage);
#if defined(VIREO_TESTING)
  const char* file = getenv(kFileVariable);
  if (file && *file) {
    // O_APPEND places each write at the file's current end, so processes sharing the file do not
    // overwrite each other's lines.
    int fd = open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
      std::string line = std::string(stage) + "\n";
      ssize_t ignored = write(fd, line.data(), line.size());
      (void)ignored;
      close(fd);
    }
  }
#endif
}

#if defined(VIREO_TESTING)
std::vector<std::string> StageTrace::GetForTesting() {
  Trace& trace = GetTrace();
  std::lock_guard<std::mutex> guard(trace.lock);
  return trace.stages;
}

void StageTrace::ClearForTesting() {
  Trace& trace = GetTrace();
  std::lock_guard<std::mutex> guard(trace.lock);
  trace.stages.clear();
}
#endif

}  // namespace content
