#ifndef PLATFORM_BASE_TASK_SEQUENCED_TASK_RUNNER_H_
#define PLATFORM_BASE_TASK_SEQUENCED_TASK_RUNNER_H_

#include <memory>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/base/task/task_runner.h"

namespace base {

// A task runner whose tasks run one at a time, in post order (delayed ones
// by run time, then post order).
class SequencedTaskRunner : public TaskRunner {
 public:
  // Makes `runner` the calling thread's default sequenced runner for its
  // scope, restoring the previous one after.
  class CurrentDefaultHandle {
   public:
    explicit CurrentDefaultHandle(scoped_refptr<SequencedTaskRunner> runner);
    CurrentDefaultHandle(const CurrentDefaultHandle&) = delete;
    CurrentDefaultHandle& operator=(const CurrentDefaultHandle&) = delete;
    ~CurrentDefaultHandle();

   private:
    scoped_refptr<SequencedTaskRunner> runner_;
    SequencedTaskRunner* previous_;
  };

  // A non-nestable task never runs inside a nested run loop; it waits for
  // the outer loop.
  bool PostNonNestableTask(const Location& from_here, OnceClosure task);
  virtual bool PostNonNestableDelayedTask(const Location& from_here,
                                          OnceClosure task,
                                          TimeDelta delay);

  virtual bool RunsTasksInCurrentSequence() const = 0;

  // Deletes `object` in a later task of this sequence. If the task cannot be
  // posted, the object is deleted at once, on the calling thread.
  template <class T>
  bool DeleteSoon(const Location& from_here, std::unique_ptr<T> object) {
    if (!object) {
      return false;
    }
    return PostNonNestableTask(
        from_here, BindOnce([](std::unique_ptr<T>) {}, std::move(object)));
  }
  template <class T>
  bool DeleteSoon(const Location& from_here, const T* object) {
    return DeleteSoon(from_here, std::unique_ptr<T>(const_cast<T*>(object)));
  }
  // Drops the reference in a later task of this sequence (or at once if the
  // task cannot be posted).
  template <class T>
  bool ReleaseSoon(const Location& from_here, scoped_refptr<T>&& object) {
    if (!object) {
      return false;
    }
    return PostNonNestableTask(
        from_here, BindOnce([](scoped_refptr<T>) {}, std::move(object)));
  }

  // The runner of the sequence the caller runs on: its thread's, or the
  // pooled sequence's while one of its tasks runs. CHECKs that there is one.
  static scoped_refptr<SequencedTaskRunner> GetCurrentDefault();
  static bool HasCurrentDefault();

 protected:
  SequencedTaskRunner();
  ~SequencedTaskRunner() override;
};

}  // namespace base

#endif  // PLATFORM_BASE_TASK_SEQUENCED_TASK_RUNNER_H_
