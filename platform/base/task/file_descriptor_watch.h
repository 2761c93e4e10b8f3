#ifndef PLATFORM_BASE_TASK_FILE_DESCRIPTOR_WATCH_H_
#define PLATFORM_BASE_TASK_FILE_DESCRIPTOR_WATCH_H_

#include <cstdint>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"

namespace base {

namespace internal {
class ThreadTaskQueue;
}  // namespace internal

// Lets the thread that makes it serve a descriptor whenever it waits for
// work: while it is idle in a `RunLoop` and `fd` is readable (or hung up),
// `on_readable` runs there, between tasks. Without a task executor on the
// thread the watch does nothing. Other threads may wait on `fd` too; each
// wake-up of the descriptor goes to one waiter, this thread first when it
// is waiting. `fd` must stay open until `Stop` (any thread, also from the
// closure), which drops the closure.
class FileDescriptorWatch {
 public:
  FileDescriptorWatch(int fd, RepeatingClosure on_readable);
  FileDescriptorWatch(const FileDescriptorWatch&) = delete;
  FileDescriptorWatch& operator=(const FileDescriptorWatch&) = delete;
  ~FileDescriptorWatch();

  bool is_active() const { return id_ != 0; }
  // A run already under way may finish.
  void Stop();

 private:
  static scoped_refptr<internal::ThreadTaskQueue> CurrentQueue();

  scoped_refptr<internal::ThreadTaskQueue> queue_;
  const uint64_t id_ = 0;
};

}  // namespace base

#endif  // PLATFORM_BASE_TASK_FILE_DESCRIPTOR_WATCH_H_
