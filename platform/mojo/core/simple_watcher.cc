/*
 * Tells one thread when its end of a message pipe can be read or written or has lost its peer. A
 * change in the pipe calls the Notifier on the writer's thread, which posts OnChange to the
 * watching sequence; there the state is computed afresh and the callback runs if the watch is
 * armed. An automatic watch stays armed, another one needs arming after each callback. The
 * watcher's own state is used on one thread only and has no lock.
 */
#include "platform/mojo/core/simple_watcher.h"

#include "platform/base/functional/bind.h"
#include "platform/mojo/core/pipe_core.h"

namespace mojo {

// Called on writers' threads; posts to the watching thread.
class SimpleWatcher::Notifier
    : public base::RefCountedThreadSafe<SimpleWatcher::Notifier> {
 public:
  Notifier(scoped_refptr<base::SequencedTaskRunner> runner,
           base::WeakPtr<SimpleWatcher> watcher)
      : runner_(std::move(runner)), watcher_(std::move(watcher)) {}
  // The weak pointer is resolved only when the task runs, so a task posted before Cancel does
  // nothing afterwards.
  void Notify() {
    runner_->PostTask(FROM_HERE,
                      base::BindOnce(&SimpleWatcher::OnChange, watcher_));
  }

 private:
  friend class base::RefCountedThreadSafe<Notifier>;
  ~Notifier() = default;

  const scoped_refptr<base::SequencedTaskRunner> runner_;
  const base::WeakPtr<SimpleWatcher> watcher_;
};

SimpleWatcher::SimpleWatcher(ArmingPolicy policy) : policy_(policy) {}

SimpleWatcher::~SimpleWatcher() {
  Cancel();
}

MojoResult SimpleWatcher::Watch(const ScopedMessagePipeHandle& handle,
                                MojoHandleSignals signals,
                                ReadyCallback callback) {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (!handle.is_valid() || handle_) {
    return MOJO_RESULT_INVALID_ARGUMENT;
  }
  // Keeps the address of the caller's handle, which must stay in place until Cancel.
  handle_ = &handle;
  signals_ = signals;
  callback_ = std::move(callback);
  armed_ = policy_ == ArmingPolicy::AUTOMATIC;
  notifier_ = base::MakeRefCounted<Notifier>(
      base::SequencedTaskRunner::GetCurrentDefault(),
      weak_factory_.GetWeakPtr());
  handle.core()->SetListener(handle.side(),
                             base::BindRepeating(&Notifier::Notify, notifier_));
  // Checked after the listener is set, so nothing falls between; a change seen by both costs one
  // extra task.
  if (armed_ && HasNews()) {
    notifier_->Notify();
  }
  return MOJO_RESULT_OK;
}

bool SimpleWatcher::NeverSatisfiable() const {
  if (!handle_ || !handle_->is_valid()) {
    return false;
  }
  core::PipeCore* core = handle_->core();
  if (!core->IsPeerClosed(handle_->side())) {
    return false;
  }
  // Nobody reads what a producer whose consumer is gone would write.
  if (signals_ & MOJO_HANDLE_SIGNAL_WRITABLE) {
    return true;
  }
  // Messages left by a closed peer can still be read, so readable is lost only when the pipe is
  // empty.
  return (signals_ & MOJO_HANDLE_SIGNAL_READABLE) &&
         !core->HasMessages(handle_->side());
}

bool SimpleWatcher::HasNews() const {
  return CurrentSignals() || NeverSatisfiable();
}

MojoHandleSignals SimpleWatcher::CurrentSignals() const {
  if (!handle_ || !handle_->is_valid()) {
    return 0;
  }
  core::PipeCore* core = handle_->core();
  MojoHandleSignals state = 0;
  if (core->HasMessages(handle_->side())) {
    state |= MOJO_HANDLE_SIGNAL_READABLE;
  }
  if (core->IsPeerClosed(handle_->side())) {
    state |= MOJO_HANDLE_SIGNAL_PEER_CLOSED;
  } else if ((signals_ & MOJO_HANDLE_SIGNAL_WRITABLE) &&
             core->WritableBytes(handle_->side()) > 0) {
    state |= MOJO_HANDLE_SIGNAL_WRITABLE;
  }
  return state & signals_;
}

MojoResult SimpleWatcher::Arm() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (!handle_) {
    return MOJO_RESULT_INVALID_ARGUMENT;
  }
  // The watch stays unarmed here: the caller should deal with what is already there first.
  if (HasNews()) {
    return MOJO_RESULT_FAILED_PRECONDITION;
  }
  armed_ = true;
  return MOJO_RESULT_OK;
}

void SimpleWatcher::ArmOrNotify() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (Arm() == MOJO_RESULT_FAILED_PRECONDITION) {
    // Arms anyway and posts, so the callback comes in a later task and not inside this call.
    armed_ = true;
    notifier_->Notify();
  }
}

void SimpleWatcher::Cancel() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (handle_ && handle_->is_valid()) {
    handle_->core()->SetListener(handle_->side(), {});
  }
  handle_ = nullptr;
  armed_ = false;
  callback_.Reset();
  weak_factory_.InvalidateWeakPtrs();
}

void SimpleWatcher::OnChange() {
  DCHECK_CALLED_ON_VALID_THREAD(thread_checker_);
  if (!armed_ || !handle_) {
    return;
  }
  MojoHandleSignals state = CurrentSignals();
  // A closed peer with nothing left to read is news even to a watch that
  // asked for readable only: it never can be.
  const bool never = NeverSatisfiable();
  // What caused the task may have been read since; the watch stays armed.
  if (!state && !never) {
    return;
  }
  // Set before the callback runs, so that the callback can arm the watch again.
  armed_ = policy_ == ArmingPolicy::AUTOMATIC;
  if (never) {
    state |= MOJO_HANDLE_SIGNAL_PEER_CLOSED;
  }
  bool readable = state & MOJO_HANDLE_SIGNAL_READABLE;
  bool wants_read = signals_ & MOJO_HANDLE_SIGNAL_READABLE;
  bool writable = state & MOJO_HANDLE_SIGNAL_WRITABLE;
  bool wants_write = signals_ & MOJO_HANDLE_SIGNAL_WRITABLE;
  // Example: a watch for readable on an empty pipe whose peer closed gets the failure with
  // PEER_CLOSED, while a watch for PEER_CLOSED alone gets OK.
  MojoResult result =
      ((wants_read && !readable) || (wants_write && !writable && never))
          ? MOJO_RESULT_FAILED_PRECONDITION
          : MOJO_RESULT_OK;
  // The callback may cancel the watch.
  ReadyCallback callback = callback_;
  callback.Run(result, state);
}

}  // namespace mojo
