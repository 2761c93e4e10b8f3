/*
 * Registers a closure for a descriptor with the calling thread's queue and removes it by id; an id
 * of 0 stands for no registration, as on a thread without an executor.
 */
#include "platform/base/task/file_descriptor_watch.h"

#include <utility>

#include "platform/base/task/single_thread_task_executor.h"
#include "platform/base/task/thread_task_queue_internal.h"

namespace base {

// static
scoped_refptr<internal::ThreadTaskQueue> FileDescriptorWatch::CurrentQueue() {
  SingleThreadTaskExecutor* executor =
      SingleThreadTaskExecutor::GetForCurrentThread();
  return executor ? executor->queue_ : nullptr;
}

// The queue must be set first because the initializer of `id_` uses it.
FileDescriptorWatch::FileDescriptorWatch(int fd, RepeatingClosure on_readable)
    : queue_(CurrentQueue()),
      id_(queue_ ? queue_->AddWatch(fd, std::move(on_readable)) : 0) {}

FileDescriptorWatch::~FileDescriptorWatch() {
  Stop();
}

void FileDescriptorWatch::Stop() {
  if (id_ != 0) {
    queue_->RemoveWatch(id_);
  }
}

}  // namespace base
