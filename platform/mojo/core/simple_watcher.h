#ifndef PLATFORM_MOJO_CORE_SIMPLE_WATCHER_H_
#define PLATFORM_MOJO_CORE_SIMPLE_WATCHER_H_

#include "platform/base/functional/callback.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/task/sequenced_task_runner.h"
#include "platform/base/threading/thread_checker.h"
#include "platform/mojo/core/data_pipe.h"
#include "platform/mojo/core/handle.h"

namespace mojo {

// Watches one pipe end (a data pipe's consumer, say) for something to read,
// room to write (at a data pipe's producer) or its peer's close, and runs
// the callback as a task on the watching thread. With manual arming the
// callback runs once per `Arm`; with automatic arming after every change. Lives
// on the thread that made it.
class SimpleWatcher {
 public:
  enum class ArmingPolicy { AUTOMATIC, MANUAL };
  // OK: a wanted signal is up; FAILED_PRECONDITION: it never can be
  // (the peer is gone and nothing is left to read); CANCELLED never runs.
  using ReadyCallback =
      base::RepeatingCallback<void(MojoResult, MojoHandleSignals)>;

  explicit SimpleWatcher(ArmingPolicy policy);
  SimpleWatcher(const SimpleWatcher&) = delete;
  SimpleWatcher& operator=(const SimpleWatcher&) = delete;
  ~SimpleWatcher();

  // `handle` is not owned and must outlive the watch (or `Cancel`).
  MojoResult Watch(const ScopedMessagePipeHandle& handle,
                   MojoHandleSignals signals,
                   ReadyCallback callback);
  // FAILED_PRECONDITION (not armed) when a signal is up already.
  MojoResult Arm();
  // Arms, or posts the callback at once when a signal is up already.
  void ArmOrNotify();
  void Cancel();
  bool IsWatching() const { return handle_ != nullptr; }

 private:
  class Notifier;

  // The watched signals that are up.
  MojoHandleSignals CurrentSignals() const;
  // Readable is watched, the peer is gone and nothing is left to read.
  bool NeverSatisfiable() const;
  bool HasNews() const;
  void OnChange();

  const ArmingPolicy policy_;
  const ScopedMessagePipeHandle* handle_ = nullptr;
  MojoHandleSignals signals_ = 0;
  ReadyCallback callback_;
  bool armed_ = false;
  scoped_refptr<Notifier> notifier_;
  THREAD_CHECKER(thread_checker_);
  base::WeakPtrFactory<SimpleWatcher> weak_factory_{this};
};

}  // namespace mojo

#endif  // PLATFORM_MOJO_CORE_SIMPLE_WATCHER_H_
