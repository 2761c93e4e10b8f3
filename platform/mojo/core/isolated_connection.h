#ifndef PLATFORM_MOJO_CORE_ISOLATED_CONNECTION_H_
#define PLATFORM_MOJO_CORE_ISOLATED_CONNECTION_H_

#include <cstddef>
#include <cstdint>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/mojo/core/handle.h"

namespace mojo {

namespace core {
class ProcessLink;
}  // namespace core

// Joins this process to one other over a connected Unix stream socket: the
// first pipe of the connection, and every pipe end, file and shared memory
// region later sent in its messages, behave as in one process (pipe ends
// are bridged over the socket, descriptors travel by SCM_RIGHTS). Whatever
// the other process sends is checked; bytes that do not parse end the
// connection, and every bridged pipe sees its peer close.
class IsolatedConnection {
 public:
  // The launching side and the launched side number their ports apart.
  enum class Side { kInviter, kInvitee };

  IsolatedConnection();
  IsolatedConnection(const IsolatedConnection&) = delete;
  IsolatedConnection& operator=(const IsolatedConnection&) = delete;
  // Ends the connection: bridged pipes see their peers close.
  ~IsolatedConnection();

  // Once per connection. The returned end is the inviter's end 0 and the
  // invitee's end 1 of one logical pipe.
  ScopedMessagePipeHandle Connect(PlatformHandle socket, Side side);

  // After `Connect`: past `bytes` of the other process's messages that
  // arrived here and that their readers have not taken yet, the connection
  // ends as if that process had gone (every bridged pipe sees its peer
  // close) and `on_exceeded` runs, on whichever thread was reading. A
  // process that sends faster than its messages are handled is cut off
  // instead of growing this one's memory without bound.
  void SetUnreadLimit(size_t bytes, base::OnceClosure on_exceeded);

  // Before or after `Connect`: `on_refused` runs when the connection ends
  // because this side refused what the other process sent (bytes that do not
  // parse, a frame over the message limit, the unread bound passed), on
  // whichever thread was reading, before the bridged pipes see the end.
  // The socket is shut down too, so a write of the other process's that
  // waits for room here fails rather than waits for ever.
  void SetRefusalHandler(base::OnceClosure on_refused);

#if defined(VIREO_TESTING)
  // Connections made from now on refuse frames from the other process over
  // `bytes` (0 restores `kMaxMessagePayloadBytes` and its headers); what
  // they write keeps the limit.
  static void SetMaxFrameBytesForTesting(uint32_t bytes);
#endif

 private:
  scoped_refptr<core::ProcessLink> link_;
  base::OnceClosure on_refused_;  // Until `Connect`.
};

}  // namespace mojo

#endif  // PLATFORM_MOJO_CORE_ISOLATED_CONNECTION_H_
