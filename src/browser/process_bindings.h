#ifndef SRC_BROWSER_PROCESS_BINDINGS_H_
#define SRC_BROWSER_PROCESS_BINDINGS_H_

#include <uv.h>
#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>

#include <cstdint>
#include <list>
#include <memory>
#include <optional>

namespace node {
class Environment;
}  // namespace node

namespace vireo {

class ScriptDictionary;
struct ProcessMemoryFigures;

// The memory information object scripts get for a process:
// `{ residentSet, private, shared }` in KB.
v8::Local<v8::Object> ProcessMemoryFiguresToV8(
    v8::Isolate* isolate,
    const ProcessMemoryFigures& figures);

// The CPU figures of the current process between two calls: the usage of
// one call depends on the previous one.
class ProcessCpuMetrics {
 public:
  // Cumulative CPU time of the process, in microseconds; empty when unknown.
  static std::optional<int64_t> GetCumulativeCpuMicroseconds();

  // 100 times the CPU time used since the previous call over the wall time
  // since then; 0 on the first call and when the clock has not moved.
  double GetUsagePercent(int64_t cpu_microseconds, int64_t now_microseconds);

 private:
  std::optional<int64_t> last_cpu_;
  int64_t last_time_ = 0;
};

// The runtime's additions to the `process` object of the Node environments
// on one libuv loop, and the drain of their next-tick callbacks and
// microtasks that a script asks for. Lives on the loop's thread.
class ProcessBindings {
 public:
  explicit ProcessBindings(uv_loop_t* loop);
  ProcessBindings(const ProcessBindings&) = delete;
  ProcessBindings& operator=(const ProcessBindings&) = delete;
  virtual ~ProcessBindings();

  // Adds the process functions, the heap snapshot and the drain request to
  // `process`, the process object of one environment.
  void AttachToProcessObject(v8::Isolate* isolate,
                             v8::Local<v8::Object> process);

  // The process functions alone, on any object; `metrics` must outlive it.
  static void AddProcessFunctions(ScriptDictionary* target,
                                  ProcessCpuMetrics* metrics);

  // Drops the pending drain of `environment`, whose context is going away.
  void ForgetEnvironment(node::Environment* environment);

  // The drain request of the calling environment; merged into a pending one.
  void QueueEnvironmentDrain(v8::Isolate* isolate);

  size_t pending_count_for_testing() const { return pending_.size(); }

 private:
  struct PendingEnvironment {
    node::Environment* environment;  // Null once forgotten during a drain.
    v8::Isolate* isolate;
    v8::Global<v8::Context> context;
  };

  static void OnPendingEnvironmentsAsync(uv_async_t* handle);
  void DrainPendingEnvironments();

  uv_async_t* wakeup_ = nullptr;
  std::list<PendingEnvironment> pending_;
  bool draining_ = false;
  std::unique_ptr<ProcessCpuMetrics> metrics_;
};

}  // namespace vireo

#endif  // SRC_BROWSER_PROCESS_BINDINGS_H_
