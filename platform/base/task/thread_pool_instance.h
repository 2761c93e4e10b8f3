#ifndef PLATFORM_BASE_TASK_THREAD_POOL_INSTANCE_H_
#define PLATFORM_BASE_TASK_THREAD_POOL_INSTANCE_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/base/memory/scoped_refptr.h"

namespace base {

namespace internal {
class ThreadPoolCore;
}  // namespace internal

// The process's pool of worker threads behind `ThreadPool`. Made, started,
// shut down and destroyed by the main thread; posting goes through
// `ThreadPool` from any thread. Tasks posted before `Start` wait for it.
class ThreadPoolInstance {
 public:
  struct InitParams {
    explicit InitParams(size_t max_num_foreground_threads)
        : max_num_foreground_threads(max_num_foreground_threads) {}
    size_t max_num_foreground_threads;
  };

  explicit ThreadPoolInstance(std::string_view name);
  ThreadPoolInstance(const ThreadPoolInstance&) = delete;
  ThreadPoolInstance& operator=(const ThreadPoolInstance&) = delete;
  // Joins the workers if that has not happened; queued tasks are destroyed.
  ~ThreadPoolInstance();

  // Makes the process's instance (there must be none), not yet started.
  static void Create(std::string_view name);
  // `Create`, then `Start` with the default worker count.
  static void CreateAndStartWithDefaultParams(std::string_view name);
  // Replaces the process's instance; `Set(nullptr)` destroys it.
  static void Set(std::unique_ptr<ThreadPoolInstance> instance);
  static ThreadPoolInstance* Get();

  // min(8, cores), at least 2.
  static size_t DefaultWorkerCount();

  void Start(const InitParams& params);
  // Rejects new tasks, drops queued ones except BLOCK_SHUTDOWN, and waits
  // for those and for running tasks that are not CONTINUE_ON_SHUTDOWN.
  // Dedicated threads of single-thread runners stop after their running
  // task.
  void Shutdown();
  // Waits until no task is queued (delayed ones aside) or running.
  void FlushForTesting();
  // Stops the workers after their running tasks and destroys what is
  // queued. Posts fail from then on.
  void JoinForTesting();

 private:
  friend class ThreadPool;

  const std::string name_;
  const scoped_refptr<internal::ThreadPoolCore> core_;
  std::vector<std::thread> workers_;
  bool joined_ = false;
};

}  // namespace base

#endif  // PLATFORM_BASE_TASK_THREAD_POOL_INSTANCE_H_
