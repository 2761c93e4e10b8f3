/*
 * Moves messages between the two ends of a pipe under one lock. A message written at side 0 lands
 * in the queue of `ends_[1]`, where `Read` or `WaitFor` on side 1 takes it. Readers learn of it
 * through their listener, or by blocking in `WaitFor`, which sleeps on `changed_` or runs the
 * side's feeder. Listeners are copied under the lock and run after its release, so one may call
 * back into the pipe although `lock_` is not recursive.
 */
#include "platform/mojo/core/pipe_core.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace mojo {
namespace core {

PipeCore::PipeCore() = default;
PipeCore::~PipeCore() = default;

bool PipeCore::Write(int from_side, Message message) {
  // A refused message is destroyed outside the lock: its handles close
  // other pipes.
  std::optional<Message> refused;
  base::RepeatingClosure notify;
  bool queued = false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    End& to = ends_[1 - from_side];
    if (to.closed || ends_[from_side].closed) {
      refused.emplace(std::move(message));
    } else {
      to.queued_bytes += message.payload().size();
      to.queue.push_back(std::move(message));
      ++to.changes;
      notify = to.listener;
      queued = true;
      changed_.notify_all();
    }
  }
  if (notify) {
    notify.Run();
  }
  return queued;
}

std::optional<Message> PipeCore::Read(int side) {
  base::RepeatingClosure notify;
  std::optional<Message> message;
  {
    std::lock_guard<std::mutex> guard(lock_);
    End& end = ends_[side];
    if (end.queue.empty()) {
      return std::nullopt;
    }
    message.emplace(std::move(end.queue.front()));
    end.queue.pop_front();
    end.queued_bytes -= message->payload().size();
    if (end.capacity > 0) {
      // Room was made: a waiting producer may write again.
      notify = ends_[1 - side].listener;
      changed_.notify_all();
    }
  }
  if (notify) {
    notify.Run();
  }
  return message;
}

// Restores the byte count `Read` took off, but runs no listener and wakes no waiter.
void PipeCore::Unread(int side, Message message) {
  std::lock_guard<std::mutex> guard(lock_);
  End& end = ends_[side];
  end.queued_bytes += message.payload().size();
  end.queue.push_front(std::move(message));
}

size_t PipeCore::WritableBytes(int from_side) {
  std::lock_guard<std::mutex> guard(lock_);
  const End& to = ends_[1 - from_side];
  if (to.capacity == 0) {
    return SIZE_MAX;
  }
  // `Write` does not enforce the capacity, so the queue can exceed it: with a capacity of 100, 60
  // queued bytes leave 40, and 130 give 0 where the subtraction would wrap.
  return to.queued_bytes >= to.capacity ? 0 : to.capacity - to.queued_bytes;
}

size_t PipeCore::QueuedBytes(int side) {
  std::lock_guard<std::mutex> guard(lock_);
  return ends_[side].queued_bytes;
}

void PipeCore::SetCapacity(int side, size_t bytes) {
  std::lock_guard<std::mutex> guard(lock_);
  ends_[side].capacity = bytes;
}

bool PipeCore::HasMessages(int side) {
  std::lock_guard<std::mutex> guard(lock_);
  return !ends_[side].queue.empty();
}

bool PipeCore::IsPeerClosed(int side) {
  std::lock_guard<std::mutex> guard(lock_);
  return ends_[1 - side].closed;
}

bool PipeCore::IsDrainedAndPeerClosed(int side) {
  std::lock_guard<std::mutex> guard(lock_);
  return ends_[side].queue.empty() && ends_[1 - side].closed;
}

std::optional<DisconnectReason> PipeCore::PeerCloseReason(int side) {
  std::lock_guard<std::mutex> guard(lock_);
  return ends_[1 - side].reason;
}

bool PipeCore::WaitFor(int side,
                       const std::function<WaitVerdict(const Message&)>& judge,
                       Message* taken) {
  std::unique_lock<std::mutex> guard(lock_);
  End& end = ends_[side];
  for (;;) {
    for (auto it = end.queue.begin(); it != end.queue.end(); ++it) {
      // Runs with `lock_` held, so `judge` must not call into this pipe. After each wake the scan
      // restarts at the front, and skipped messages are judged again.
      WaitVerdict verdict = judge(*it);
      if (verdict == WaitVerdict::kStop) {
        return false;
      }
      if (verdict == WaitVerdict::kTake) {
        end.queued_bytes -= it->payload().size();
        *taken = std::move(*it);
        end.queue.erase(it);
        return true;
      }
    }
    // Checked after the scan, so a message queued before the peer closed can still be taken.
    if (end.closed || ends_[1 - side].closed) {
      return false;
    }
    if (!end.feeder) {
      changed_.wait(guard);
      continue;
    }
    Feeder feed = end.feeder;
    // Read before unlocking: if a message arrives before the feeder starts, the count has moved
    // past `seen` and the feeder returns at once instead of waiting for data already delivered.
    const uint64_t seen = end.changes;
    guard.unlock();
    feed.Run(this, side, seen);
    guard.lock();
  }
}

void PipeCore::SetFeeder(int side, Feeder feed) {
  Feeder old;
  std::lock_guard<std::mutex> guard(lock_);
  old = std::move(ends_[side].feeder);
  ends_[side].feeder = std::move(feed);
}

uint64_t PipeCore::ChangeCount(int side) {
  std::lock_guard<std::mutex> guard(lock_);
  return ends_[side].changes;
}

void PipeCore::Close(int side, std::optional<DisconnectReason> reason) {
  // Messages this end never read, destroyed after the lock is released because their handles may
  // close other pipes. What this end sent stays in the peer's queue, still readable.
  std::deque<Message> dropped;
  base::RepeatingClosure notify;
  {
    std::lock_guard<std::mutex> guard(lock_);
    End& end = ends_[side];
    if (end.closed) {
      return;
    }
    end.closed = true;
    end.reason = std::move(reason);
    end.listener.Reset();
    end.feeder.Reset();
    ++ends_[0].changes;
    ++ends_[1].changes;
    dropped.swap(end.queue);
    end.queued_bytes = 0;
    notify = ends_[1 - side].listener;
    changed_.notify_all();
  }
  if (notify) {
    notify.Run();
  }
}

void PipeCore::SetListener(int side, base::RepeatingClosure notify) {
  // Declared before the guard, as in `SetFeeder`, so the replaced callback is destroyed after the
  // lock is released. Messages already queued cause no notice here.
  base::RepeatingClosure old;
  std::lock_guard<std::mutex> guard(lock_);
  old = std::move(ends_[side].listener);
  ends_[side].listener = std::move(notify);
}

}  // namespace core

MessagePipe::MessagePipe() {
  auto core = base::MakeRefCounted<core::PipeCore>();
  handle0 = ScopedMessagePipeHandle(core, 0);
  handle1 = ScopedMessagePipeHandle(core, 1);
}

}  // namespace mojo
