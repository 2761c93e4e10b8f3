#ifndef PLATFORM_BASE_RUN_LOOP_H_
#define PLATFORM_BASE_RUN_LOOP_H_

#include "platform/base/functional/callback.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/synchronization/atomic_flag.h"
#include "platform/base/threading/thread_checker.h"

namespace base {

class SingleThreadTaskExecutor;

namespace internal {
class ThreadTaskQueue;
}  // namespace internal

// Runs the calling thread's task queue (the thread needs a
// `SingleThreadTaskExecutor`) until told to quit, sleeping while no task is
// due. Made, run and destroyed on one thread, and run once. A loop run from
// a task is nested: it runs only nestable tasks.
class RunLoop {
 public:
  RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;
  ~RunLoop();

  // Returns after `Quit` (when the running task ends), or when idle after
  // `QuitWhenIdle`. Returns at once if either came before.
  void Run();
  // Runs what is due now and what that posts, then returns.
  void RunUntilIdle();
  bool running() const { return running_; }

  // Callable from any thread.
  void Quit();
  void QuitWhenIdle();
  // Closures for any thread, safe to run after the loop is gone.
  RepeatingClosure QuitClosure();
  RepeatingClosure QuitWhenIdleClosure();

  static bool IsRunningOnCurrentThread();
  static bool IsNestedOnCurrentThread();

 private:
  // What quitting touches; shared with the quit closures.
  class QuitState : public RefCountedThreadSafe<QuitState> {
   public:
    explicit QuitState(scoped_refptr<internal::ThreadTaskQueue> queue);

    void Quit();
    void QuitWhenIdle();
    bool quit() const { return quit_.IsSet(); }
    bool quit_when_idle() const { return quit_when_idle_.IsSet(); }

   private:
    friend class RefCountedThreadSafe<QuitState>;
    ~QuitState();

    const scoped_refptr<internal::ThreadTaskQueue> queue_;
    AtomicFlag quit_;
    AtomicFlag quit_when_idle_;
  };

  THREAD_CHECKER(thread_checker_);
  SingleThreadTaskExecutor* const executor_;  // The thread's; outlives this.
  const scoped_refptr<QuitState> quit_state_;
  bool running_ = false;
  bool ran_ = false;
};

}  // namespace base

#endif  // PLATFORM_BASE_RUN_LOOP_H_
