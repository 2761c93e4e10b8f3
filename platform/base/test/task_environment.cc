#include "platform/base/test/task_environment.h"

#include "platform/base/check.h"
#include "platform/base/run_loop.h"
#include "platform/base/task/current_thread.h"
#include "platform/base/task/thread_pool_instance.h"

namespace base::test {

TaskEnvironment::TaskEnvironment()
    : executor_(std::make_unique<SingleThreadTaskExecutor>()) {
  CHECK(!ThreadPoolInstance::Get()) << "a thread pool exists already";
  ThreadPoolInstance::CreateAndStartWithDefaultParams("TaskEnvironment");
}

TaskEnvironment::~TaskEnvironment() {
  ThreadPoolInstance::Get()->FlushForTesting();
  ThreadPoolInstance::Get()->JoinForTesting();
  ThreadPoolInstance::Set(nullptr);
  executor_.reset();
}

void TaskEnvironment::RunUntilIdle() {
  // The pool may post to the main thread and the other way round: go on
  // until one round finds both quiet.
  while (true) {
    RunLoop().RunUntilIdle();
    ThreadPoolInstance::Get()->FlushForTesting();
    if (CurrentThread::Get()->IsIdleForTesting()) {
      return;
    }
  }
}

scoped_refptr<SingleThreadTaskRunner> TaskEnvironment::GetMainThreadTaskRunner()
    const {
  return executor_->task_runner();
}

}  // namespace base::test
