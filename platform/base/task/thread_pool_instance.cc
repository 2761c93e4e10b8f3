/*
 * Holds the process-wide pool pointer and the worker threads, which run the core's `WorkerMain`.
 * The expected order is `Create`, one `Start`, `Shutdown`, then destruction through
 * `Set(nullptr)`. `Shutdown` settles the tasks but leaves the workers running; they exit only
 * through `JoinForTesting`, which the destructor calls if nobody has.
 */
#include "platform/base/task/thread_pool_instance.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/task/thread_pool_core_internal.h"
#include "platform/base/threading/platform_thread.h"

namespace base {

namespace {

// Owned; set and cleared by the main thread while no task posts.
ThreadPoolInstance* g_instance = nullptr;

}  // namespace

ThreadPoolInstance::ThreadPoolInstance(std::string_view name)
    : name_(name),
      core_(MakeRefCounted<internal::ThreadPoolCore>(std::string(name))) {}

ThreadPoolInstance::~ThreadPoolInstance() {
  if (!joined_) {
    JoinForTesting();
  }
}

// static
void ThreadPoolInstance::Create(std::string_view name) {
  CHECK(!g_instance) << "a thread pool exists already";
  g_instance = new ThreadPoolInstance(name);
}

// static
void ThreadPoolInstance::CreateAndStartWithDefaultParams(
    std::string_view name) {
  Create(name);
  g_instance->Start(InitParams(DefaultWorkerCount()));
}

// static
void ThreadPoolInstance::Set(std::unique_ptr<ThreadPoolInstance> instance) {
  // The old pool is joined while still published, so a task that posts once the join is requested
  // gets false back instead of hitting the CHECK in `ThreadPool`.
  delete g_instance;
  g_instance = instance.release();
}

// static
ThreadPoolInstance* ThreadPoolInstance::Get() {
  return g_instance;
}

// static
size_t ThreadPoolInstance::DefaultWorkerCount() {
  size_t cores = std::thread::hardware_concurrency();
  // `hardware_concurrency` may return 0 when it cannot tell, which gives 2 here; 6 stays 6 and 16
  // becomes 8.
  return std::clamp<size_t>(cores, 2, 8);
}

void ThreadPoolInstance::Start(const InitParams& params) {
  CHECK(workers_.empty()) << "thread pool started twice";
  CHECK(!joined_);
  size_t count = std::max<size_t>(1, params.max_num_foreground_threads);
  core_->SetWorkerCount(count);
  for (size_t i = 0; i < count; ++i) {
    std::string thread_name = name_ + "Worker" + std::to_string(i);
    workers_.emplace_back([core = core_, thread_name] {
      PlatformThread::SetName(thread_name);
      core->WorkerMain();
    });
  }
}

void ThreadPoolInstance::Shutdown() {
  core_->Shutdown();
}

void ThreadPoolInstance::FlushForTesting() {
  core_->Flush();
}

void ThreadPoolInstance::JoinForTesting() {
  CHECK(!joined_);
  joined_ = true;
  core_->RequestJoin();
  for (std::thread& worker : workers_) {
    worker.join();
  }
  workers_.clear();
  // Only after the joins: a worker finishing its last job can still put its sequence back in a
  // ready queue.
  core_->DeleteRemainingTasks();
}

}  // namespace base
