#ifndef PLATFORM_MOJO_CORE_PIPE_CORE_H_
#define PLATFORM_MOJO_CORE_PIPE_CORE_H_

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/time/time.h"
#include "platform/mojo/core/handle.h"
#include "platform/mojo/core/message.h"

namespace mojo {

struct DisconnectReason {
  uint32_t code = 0;
  std::string text;
};

namespace core {

// The shared state of one message pipe: a queue of unread messages at each
// end. Thread-safe; `lock_` guards everything but the listeners' calls.
class PipeCore : public base::RefCountedThreadSafe<PipeCore> {
 public:
  PipeCore();

  // Queues `message` at the other end. False (and the message dropped) when
  // the other end is closed.
  bool Write(int from_side, Message message);
  std::optional<Message> Read(int side);
  // Puts `message` back at the front of `side`'s queue.
  void Unread(int side, Message message);
  bool HasMessages(int side);
  // Bytes a data-pipe producer at `from_side` may still write before its
  // peer's queue holds its capacity; unbounded for a message pipe.
  size_t WritableBytes(int from_side);
  // Payload bytes queued unread at `side`.
  size_t QueuedBytes(int side);
  // Makes `side` the consumer of a data pipe holding at most `bytes`
  // unread: each read there notifies the other side's listener.
  void SetCapacity(int side, size_t bytes);
  bool IsPeerClosed(int side);
  // Whether the end has nothing left to read and its peer is gone.
  bool IsDrainedAndPeerClosed(int side);
  std::optional<DisconnectReason> PeerCloseReason(int side);

  enum class WaitVerdict { kSkip, kTake, kStop };
  // Blocks until `judge` takes a queued message of `side` (moved out into
  // `taken`, the others keep their order; true) or says stop, or the pipe
  // has closed (false).
  bool WaitFor(int side,
               const std::function<WaitVerdict(const Message&)>& judge,
               Message* taken);

  void Close(int side, std::optional<DisconnectReason> reason);

  // `notify` runs on the writer's thread after each message queued at
  // `side` and once when the peer closes; it must be cheap and thread-safe.
  // A null callback stops the notices.
  void SetListener(int side, base::RepeatingClosure notify);
  // What feeds `side` from outside the process: `WaitFor` on `side` runs
  // `feed` (without the lock) instead of sleeping, so that a waiting thread
  // reads the socket its answer comes over itself rather than wait to be
  // woken by the thread that would. `feed` gets the pipe, the side and the
  // side's change count the waiter saw (`ChangeCount`); it returns at once
  // when the count moved, else after delivering what it read, or within a
  // short time when nothing came. Null: none.
  using Feeder = base::RepeatingCallback<void(PipeCore*, int, uint64_t)>;
  void SetFeeder(int side, Feeder feed);
  // Moves with every message queued at `side` and with either end's close.
  uint64_t ChangeCount(int side);

 private:
  friend class base::RefCountedThreadSafe<PipeCore>;
  ~PipeCore();

  struct End {
    std::deque<Message> queue;
    size_t queued_bytes = 0;  // Payload bytes in `queue`.
    size_t capacity = 0;      // 0: not a data pipe's consumer.
    bool closed = false;
    std::optional<DisconnectReason> reason;  // Given when it closed.
    base::RepeatingClosure listener;
    Feeder feeder;
    uint64_t changes = 0;
  };

  std::mutex lock_;
  std::condition_variable changed_;
  End ends_[2];
};

}  // namespace core

// A new pipe: two connected ends.
struct MessagePipe {
  MessagePipe();
  ScopedMessagePipeHandle handle0;
  ScopedMessagePipeHandle handle1;
};

}  // namespace mojo

#endif  // PLATFORM_MOJO_CORE_PIPE_CORE_H_
