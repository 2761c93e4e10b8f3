#ifndef PLATFORM_MOJO_CORE_PROCESS_LINK_H_
#define PLATFORM_MOJO_CORE_PROCESS_LINK_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/task/file_descriptor_watch.h"
#include "platform/mojo/core/handle.h"
#include "platform/mojo/core/message.h"
#include "platform/mojo/core/pipe_core.h"

namespace mojo {
namespace core {

// The two processes' ends of a connection over one socket. Each local end
// of a bridged pipe is a port: what arrives at it is sent over the socket,
// what comes from the socket for it is written into it. Thread-safe: ports
// drain on the writers' threads. The socket is read by the thread that
// started the link whenever it waits for work (so a message for a pipe
// bound there costs no hand-over between threads), and otherwise by a
// reader thread; one at a time, in order.
class ProcessLink : public base::RefCountedThreadSafe<ProcessLink> {
 public:
  ProcessLink(PlatformHandle socket, bool inviter);

  // Bridges `handle` as port `id` and starts reading.
  void Start(uint32_t first_port, ScopedMessagePipeHandle handle);
  // Closes the socket and every port; joins the reader.
  void Shutdown();
  // Past `bytes` of the peer's messages delivered here and not yet taken
  // by their readers, the link ends as if the peer had gone and
  // `on_exceeded` runs, on the thread that read the socket.
  void SetUnreadLimit(size_t bytes, base::OnceClosure on_exceeded);
  static constexpr size_t kNoUnreadLimit = SIZE_MAX;
  // `on_refused` runs when the link ends because it refused what the peer
  // sent, on the thread that read the socket.
  void SetRefusalHandler(base::OnceClosure on_refused);
#if defined(VIREO_TESTING)
  // Links made from now on refuse frames of the peer's over `bytes`; 0
  // restores the limit. Writes keep the limit.
  static void SetMaxReadFrameBodyForTesting(uint32_t bytes);
#endif

 private:
  friend class base::RefCountedThreadSafe<ProcessLink>;
  ~ProcessLink();

  class Port : public base::RefCountedThreadSafe<Port> {
   public:
    explicit Port(ScopedMessagePipeHandle owned)
        : core(owned.core()), side(owned.side()), handle(std::move(owned)) {}
    // Writes from the socket go straight to the pipe, never waiting for a
    // drain: a drain may wait for the socket.
    const scoped_refptr<PipeCore> core;
    const int side;
    std::mutex drain;
    ScopedMessagePipeHandle handle;  // Guarded by `drain`; invalid once closed.

   private:
    friend class base::RefCountedThreadSafe<Port>;
    ~Port() = default;
  };

  uint32_t AllocatePort();
  scoped_refptr<Port> AddPort(uint32_t id, ScopedMessagePipeHandle handle);
  scoped_refptr<Port> FindPort(uint32_t id);
  void Listen(uint32_t id, const scoped_refptr<Port>& port);
  void DrainPort(uint32_t id);

  // Sends one frame whose body is `body` then `tail`; false when the
  // socket is gone.
  bool SendFrame(uint32_t kind,
                 uint32_t port,
                 const std::vector<uint8_t>& body,
                 const std::vector<int>& fds,
                 const std::vector<uint8_t>& tail);
  // The head of a message's body (its header and handle records; the
  // payload follows), its handles turned into ports and descriptors. Ports
  // made here start draining only after the frame has gone.
  bool SerializeMessage(
      Message& message,
      std::vector<uint8_t>* body,
      std::vector<int>* fds,
      std::vector<PlatformHandle>* fd_owners,
      std::vector<std::pair<uint32_t, scoped_refptr<Port>>>* new_ports);

  void ReadLoop();
  void OnSocketReadable();
  // A waiting thread's turn at the socket (`PipeCore::SetFeeder`).
  void FeedWaiter(PipeCore* core, int side, uint64_t seen);
  // Needs `read_lock_`. Takes what the socket holds now, without waiting,
  // and delivers every frame completed. False once the link has ended.
  bool ReadLocked();
  // Needs `read_lock_`. False: the peer broke the framing.
  bool ParseLocked();
  bool EndReadLocked();
  // Needs `read_lock_`. Ends the link after a refused read; false.
  bool FailReadLocked();
  std::vector<PlatformHandle> TakeFds(uint32_t count);
  // False: the peer broke the framing; the link ends.
  bool HandlePortClosed(uint32_t port, const uint8_t* body, size_t size);
  // `head` is a message body's head; `payload` the rest.
  bool HandleMessage(uint32_t port,
                     const uint8_t* head,
                     size_t head_size,
                     std::vector<uint8_t> payload,
                     std::vector<PlatformHandle> fds);
  void CloseAllPorts();

  PlatformHandle socket_;
  const bool inviter_;
  const uint32_t max_read_frame_body_;
  std::mutex send_lock_;   // Guards writes to the socket.
  std::mutex ports_lock_;  // Guards `ports_`, `next_port_`, `shut_down_`.
  std::map<uint32_t, scoped_refptr<Port>> ports_;
  uint32_t next_port_;
  bool shut_down_ = false;
  std::thread reader_;
  std::unique_ptr<base::FileDescriptorWatch> watch_;

  // The read side; whoever holds `read_lock_` reads and delivers.
  std::mutex read_lock_;
  bool read_ended_ = false;
  // `read_buffer_` only grows; `filled_` bytes of it hold what was read,
  // from `start_` on not yet parsed. `wanted_`: room for the next read.
  std::vector<uint8_t> read_buffer_;
  size_t filled_ = 0;
  size_t start_ = 0;
  size_t wanted_ = 0;
  std::deque<PlatformHandle> read_fds_;
  std::vector<uint8_t> control_;
  // A large message whose payload is read straight into its own buffer.
  struct LargeMessage {
    uint32_t port;
    uint32_t fd_count;
    std::vector<uint8_t> head;
    std::vector<uint8_t> payload;
    size_t filled;
  };
  std::optional<LargeMessage> large_;
  // The unread bound and what hears it passed; guarded by `read_lock_`.
  size_t unread_limit_ = kNoUnreadLimit;
  base::OnceClosure on_unread_limit_;
  bool over_unread_limit_ = false;
  base::OnceClosure on_refused_;  // Guarded by `read_lock_`.
  const scoped_refptr<UnreadBytes> unread_ =
      base::MakeRefCounted<UnreadBytes>();
};

}  // namespace core
}  // namespace mojo

#endif  // PLATFORM_MOJO_CORE_PROCESS_LINK_H_
