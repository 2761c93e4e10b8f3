/*
 * Carries message pipes between two processes over one stream socket, as frames that name a port.
 * A message written to a bridged pipe wakes DrainPort, which turns its handles into ports and
 * descriptors and sends one frame. In the other direction whichever thread holds read_lock_ reads
 * the socket, cuts the bytes into frames and writes each message into its port's pipe. ports_lock_
 * may be taken while a port's drain lock is held, never the other way round. IsolatedConnection
 * owns one link, starts it with port 0 and shuts it down when destroyed.
 */
#include "platform/mojo/core/process_link.h"

#include <errno.h>
#include <malloc.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/logging.h"
#include "platform/mojo/core/isolated_connection.h"
#include "platform/mojo/core/pipe_core.h"

namespace mojo {
namespace core {
namespace {

constexpr uint32_t kFrameMessage = 1;
constexpr uint32_t kFramePortClosed = 2;

// Frame: kind, port, body size, descriptor count; then the body.
constexpr size_t kFrameHeaderSize = 16;
// The most descriptors with one message.
constexpr size_t kMaxDescriptors = 128;

// Message body: interface id, name, flags, trace nonce, request id, payload
// size, handle count; per handle kind, port or descriptor slot, size; then
// the payload.
constexpr size_t kMessageHeaderSize = 32;
// Kind at 0, slot at 4 and a 64-bit size at 8. The records of 128 handles take 2048 bytes.
constexpr size_t kHandleRecordSize = 16;
// The most a peer may send in one frame: the largest message with all its
// handle records.
constexpr uint32_t kMaxFrameBody = kMaxMessagePayloadBytes +
                                   kMessageHeaderSize +
                                   kHandleRecordSize * kMaxDescriptors;
// The frame header carries the body size in 32 bits, so the largest legal body must fit there
// without wrapping.
static_assert(kMaxMessagePayloadBytes + kMessageHeaderSize +
                  kHandleRecordSize * kMaxDescriptors <=
              UINT32_MAX);
// A test's lower bound on frames read from peers; 0: `kMaxFrameBody`.
std::atomic<uint32_t> g_max_read_frame_body_for_testing{0};
// Stands for a handle that was not valid when sent. Its record still goes out, so the receiver
// gets as many handles, in the same order.
constexpr uint32_t kInvalidSlot = 0xFFFFFFFF;
constexpr int kSocketBufferSize = 4 << 20;
constexpr size_t kReadChunk = 256 << 10;

// The caller must have sized the vector already, as nothing is checked or grown here. memcpy keeps
// unaligned offsets legal. Bytes go in host order, which suits two processes on one machine.
template <typename T>
void Put(std::vector<uint8_t>* out, size_t offset, T value) {
  std::memcpy(out->data() + offset, &value, sizeof(T));
}

// Checks no bounds: callers compare the offset with the size they hold first.
template <typename T>
T Get(const uint8_t* data, size_t offset) {
  T value;
  std::memcpy(&value, data + offset, sizeof(T));
  return value;
}

// Large messages come and go as blocks of like sizes, one or more for each
// message. By default the allocator maps and unmaps each one afresh, and
// the page faults of touching new pages cost more than the copies; keep
// such blocks in the heap and a few of them free for reuse.
void KeepLargeBlocksInHeap() {
  // The allocator settings are for the whole process, so the first link made applies them for all
  // later ones.
  static std::once_flag once;
  std::call_once(once, [] {
    // Requests under 16 MiB come from the heap instead of their own mapping, and up to 32 MiB of
    // free space at its top is kept before it is given back.
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
  });
}

// Sends the pieces in order, the descriptors with the first bytes.
bool SendAll(int fd, std::vector<iovec> pieces, const std::vector<int>& fds) {
  // Index of the first piece not wholly sent. The pieces are a copy because a partial send moves
  // their base and length.
  size_t next = 0;
  bool fds_sent = fds.empty();
  while (next < pieces.size()) {
    msghdr header{};
    header.msg_iov = pieces.data() + next;
    header.msg_iovlen = pieces.size() - next;
    std::vector<uint8_t> control;
    // Attached again after an interrupted call, which sent nothing, but not once some bytes have
    // gone, or the peer would receive the descriptors twice.
    if (!fds_sent) {
      control.resize(CMSG_SPACE(sizeof(int) * fds.size()));
      header.msg_control = control.data();
      header.msg_controllen = control.size();
      cmsghdr* cmsg = CMSG_FIRSTHDR(&header);
      cmsg->cmsg_level = SOL_SOCKET;
      cmsg->cmsg_type = SCM_RIGHTS;
      cmsg->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
      std::memcpy(CMSG_DATA(cmsg), fds.data(), sizeof(int) * fds.size());
    }
    // Without MSG_NOSIGNAL a write to a closed peer would raise SIGPIPE and could kill the
    // process; here it is an ordinary error.
    ssize_t sent = sendmsg(fd, &header, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    fds_sent = true;
    size_t left = static_cast<size_t>(sent);
    // Skips what went out whole and trims the piece cut in the middle. With pieces of 16, 32 and
    // 1000 bytes and 100 sent, the first two are done and the third continues 52 bytes in, with
    // 948 left.
    while (next < pieces.size() && left >= pieces[next].iov_len) {
      left -= pieces[next].iov_len;
      ++next;
    }
    if (left > 0) {
      pieces[next].iov_base =
          static_cast<uint8_t*>(pieces[next].iov_base) + left;
      pieces[next].iov_len -= left;
    }
  }
  return true;
}

}  // namespace

// The inviter numbers its ports 1, 3, 5 and the other side 2, 4, 6, so both can make ports at the
// same time without agreeing on ids. Port 0 is left for the first pipe. The frame limit is fixed
// here for the life of the link.
ProcessLink::ProcessLink(PlatformHandle socket, bool inviter)
    : socket_(std::move(socket)),
      inviter_(inviter),
      max_read_frame_body_(g_max_read_frame_body_for_testing.load()
                               ? g_max_read_frame_body_for_testing.load()
                               : kMaxFrameBody),
      next_port_(inviter ? 1 : 2),
      wanted_(kReadChunk),
      control_(CMSG_SPACE(sizeof(int) * kMaxDescriptors)) {
  KeepLargeBlocksInHeap();
  // Room for a large message in flight, so that the two sides do not take
  // turns at every few hundred kilobytes. The system may give less.
  int size = kSocketBufferSize;
  setsockopt(socket_.fd(), SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
  setsockopt(socket_.fd(), SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
}

ProcessLink::~ProcessLink() = default;

// The port is registered before anything reads, so a frame that arrives at once finds it. The
// reader thread holds a reference to the link, and a std::thread destroyed while joinable ends the
// process, so a started link needs Shutdown before its last reference goes.
void ProcessLink::Start(uint32_t first_port, ScopedMessagePipeHandle handle) {
  scoped_refptr<Port> port = AddPort(first_port, std::move(handle));
  watch_ = std::make_unique<base::FileDescriptorWatch>(
      socket_.fd(), base::BindRepeating(&ProcessLink::OnSocketReadable,
                                        scoped_refptr<ProcessLink>(this)));
  reader_ = std::thread(
      [self = scoped_refptr<ProcessLink>(this)] { self->ReadLoop(); });
  Listen(first_port, port);
}

// Must not run on the reader thread, which it joins, nor with read_lock_ held, which that thread
// needs in order to finish.
void ProcessLink::Shutdown() {
  {
    // Set first, so that no port can be added from here on. The lock is let go before the join
    // because the reader takes it to look up and close ports.
    std::lock_guard<std::mutex> guard(ports_lock_);
    shut_down_ = true;
  }
  // Wakes the reader and any blocked send, while the descriptor itself stays open for threads
  // still using it.
  shutdown(socket_.fd(), SHUT_RDWR);
  if (watch_) {
    watch_->Stop();
  }
  if (reader_.joinable()) {
    reader_.join();
  }
  CloseAllPorts();
}

// Steps of two keep the parity that tells the two sides' ports apart.
uint32_t ProcessLink::AllocatePort() {
  std::lock_guard<std::mutex> guard(ports_lock_);
  uint32_t id = next_port_;
  next_port_ += 2;
  return id;
}

// Null once the link has shut down. The port then dies after the lock is released, as the guard
// was declared later, so its handle is not closed under ports_lock_.
scoped_refptr<ProcessLink::Port> ProcessLink::AddPort(
    uint32_t id,
    ScopedMessagePipeHandle handle) {
  auto port = base::MakeRefCounted<Port>(std::move(handle));
  std::lock_guard<std::mutex> guard(ports_lock_);
  if (shut_down_) {
    return nullptr;
  }
  ports_[id] = port;
  return port;
}

// The returned reference keeps the port alive, but its handle may be closed meanwhile: check it
// under the port's drain lock.
scoped_refptr<ProcessLink::Port> ProcessLink::FindPort(uint32_t id) {
  std::lock_guard<std::mutex> guard(ports_lock_);
  auto it = ports_.find(id);
  return it == ports_.end() ? nullptr : it->second;
}

// A null port, refused by AddPort after shutdown, is ignored. The listener is set before the first
// drain, so a message written between the two is not missed. That drain runs outside the lock
// taken here, since DrainPort takes the same one.
void ProcessLink::Listen(uint32_t id, const scoped_refptr<Port>& port) {
  if (!port) {
    return;
  }
  {
    std::lock_guard<std::mutex> guard(port->drain);
    if (!port->handle.is_valid()) {
      return;
    }
    // Bound to the id and not to the port: once the port is erased, a late call finds nothing and
    // returns.
    port->handle.core()->SetListener(
        port->handle.side(),
        base::BindRepeating(&ProcessLink::DrainPort,
                            scoped_refptr<ProcessLink>(this), id));
    // The end the port's peer reads is fed from the socket.
    port->handle.core()->SetFeeder(
        1 - port->handle.side(),
        base::BindRepeating(&ProcessLink::FeedWaiter,
                            scoped_refptr<ProcessLink>(this)));
  }
  // What was queued before.
  DrainPort(id);
}

// Empties one port's pipe into the socket. Several writers may get here at once; the drain lock
// lets one read and send at a time, which keeps the pipe's order on the socket.
void ProcessLink::DrainPort(uint32_t id) {
  scoped_refptr<Port> port = FindPort(id);
  if (!port) {
    return;
  }
  std::vector<std::pair<uint32_t, scoped_refptr<Port>>> new_ports;
  {
    std::lock_guard<std::mutex> guard(port->drain);
    if (!port->handle.is_valid()) {
      return;
    }
    PipeCore* core = port->handle.core();
    int side = port->handle.side();
    while (std::optional<Message> message = core->Read(side)) {
      std::vector<uint8_t> body;
      std::vector<int> fds;
      // Keeps the descriptors in fds open until sendmsg has passed them on; they are released at
      // the end of this turn of the loop.
      std::vector<PlatformHandle> fd_owners;
      if (!SerializeMessage(*message, &body, &fds, &fd_owners, &new_ports)) {
        // Only this message is lost; those behind it still go.
        continue;
      }
      // The payload goes from the message itself, uncopied.
      if (!SendFrame(kFrameMessage, id, body, fds, message->payload())) {
        break;
      }
    }
    // Reached after the queued messages have been sent, so the peer reads them all before it sees
    // the close.
    if (core->IsDrainedAndPeerClosed(side)) {
      std::optional<DisconnectReason> reason = core->PeerCloseReason(side);
      // A flag, a code, then the text without a terminator. Code 7 with the text "bye" makes 11
      // bytes: 1, 7 and three characters; without a reason the body is 8 zero bytes.
      std::vector<uint8_t> body(8);
      Put<uint32_t>(&body, 0, reason ? 1 : 0);
      Put<uint32_t>(&body, 4, reason ? reason->code : 0);
      if (reason) {
        body.insert(body.end(), reason->text.begin(), reason->text.end());
      }
      SendFrame(kFramePortClosed, id, body, {}, {});
      // The callbacks hold references to the link, so they are dropped along with the port.
      core->SetListener(side, {});
      core->SetFeeder(1 - side, {});
      port->handle.reset();
      std::lock_guard<std::mutex> ports_guard(ports_lock_);
      ports_.erase(id);
    }
  }
  // Only now, with the message's frame sent, may the new ports send. Frames for a port the peer
  // has not yet heard of would be dropped there. Listen drains each new port in turn, so pipes
  // carried inside queued messages are bridged the same way.
  for (auto& [new_id, new_port] : new_ports) {
    Listen(new_id, new_port);
  }
}

bool ProcessLink::SerializeMessage(
    Message& message,
    std::vector<uint8_t>* body,
    std::vector<int>* fds,
    std::vector<PlatformHandle>* fd_owners,
    std::vector<std::pair<uint32_t, scoped_refptr<Port>>>* new_ports) {
  // Both limits are checked before any handle is moved. The handle limit counts pipes as well as
  // descriptors, because the receiver bounds the total.
  std::vector<AttachedHandle>& handles = message.handles();
  if (handles.size() > kMaxDescriptors) {
    LOG(ERROR) << "message with " << handles.size() << " handles dropped";
    return false;
  }
  const std::vector<uint8_t>& payload = message.payload();
  // The peer would refuse it and end the link.
  if (payload.size() > kMaxMessagePayloadBytes) {
    LOG(ERROR) << "message of " << payload.size()
               << " bytes dropped: over the limit of "
               << kMaxMessagePayloadBytes << " bytes between processes";
    return false;
  }
  // Example: a pipe and a descriptor make 32 + 2 * 16 = 64 bytes, with the pipe's record at 32
  // holding its new port id and the descriptor's at 48 holding slot 0. The payload is only counted
  // here, not copied.
  size_t records = kMessageHeaderSize + kHandleRecordSize * handles.size();
  body->resize(records);
  Put<uint32_t>(body, 0, message.interface_id());
  Put<uint32_t>(body, 4, message.name());
  Put<uint32_t>(body, 8, message.flags());
  Put<uint32_t>(body, 12, message.trace_nonce());
  Put<uint64_t>(body, 16, message.request_id());
  Put<uint32_t>(body, 24, static_cast<uint32_t>(payload.size()));
  Put<uint32_t>(body, 28, static_cast<uint32_t>(handles.size()));
  for (size_t i = 0; i < handles.size(); ++i) {
    AttachedHandle& handle = handles[i];
    size_t at = kMessageHeaderSize + kHandleRecordSize * i;
    uint32_t slot = kInvalidSlot;
    if (handle.kind == AttachedHandle::Kind::kMessagePipe) {
      if (handle.pipe.is_valid()) {
        // The pipe end stays in this process as a port, and the peer makes a pipe of its own under
        // the same id. The port is in the map before the frame leaves, so an early answer finds
        // it.
        slot = AllocatePort();
        new_ports->emplace_back(slot, AddPort(slot, std::move(handle.pipe)));
      }
    } else if (handle.platform.is_valid()) {
      // The slot is the place among this message's descriptors, not the descriptor's number, which
      // means nothing in the other process.
      slot = static_cast<uint32_t>(fds->size());
      fds->push_back(handle.platform.fd());
      fd_owners->push_back(std::move(handle.platform));
    }
    Put<uint32_t>(body, at, static_cast<uint32_t>(handle.kind));
    Put<uint32_t>(body, at + 4, slot);
    Put<uint64_t>(body, at + 8, handle.size);
  }
  return true;
}

bool ProcessLink::SendFrame(uint32_t kind,
                            uint32_t port,
                            const std::vector<uint8_t>& body,
                            const std::vector<int>& fds,
                            const std::vector<uint8_t>& tail) {
  uint8_t header[kFrameHeaderSize];
  uint32_t fields[4] = {kind, port,
                        static_cast<uint32_t>(body.size() + tail.size()),
                        static_cast<uint32_t>(fds.size())};
  std::memcpy(header, fields, sizeof(header));
  // Held for the whole frame: SendAll may need several writes, and a frame from another port
  // between them would break the framing.
  std::lock_guard<std::mutex> guard(send_lock_);
  std::vector<iovec> pieces = {{header, sizeof(header)}};
  if (!body.empty()) {
    // iovec has no const form; sendmsg only reads from the buffers.
    pieces.push_back({const_cast<uint8_t*>(body.data()), body.size()});
  }
  if (!tail.empty()) {
    pieces.push_back({const_cast<uint8_t*>(tail.data()), tail.size()});
  }
  return SendAll(socket_.fd(), std::move(pieces), fds);
}

void ProcessLink::ReadLoop() {
  // Exclusive, as the starting thread's watch: a message wakes that thread
  // when it waits, this one only when it does not.
  PlatformHandle waiter(epoll_create1(EPOLL_CLOEXEC));
  epoll_event event{};
  event.events = EPOLLIN | EPOLLEXCLUSIVE;
  bool waiting = waiter.is_valid() && epoll_ctl(waiter.fd(), EPOLL_CTL_ADD,
                                                socket_.fd(), &event) == 0;
  if (!waiting && waiter.is_valid()) {
    // A system without exclusive wake-ups: both waiters wake.
    event.events = EPOLLIN;
    waiting = epoll_ctl(waiter.fd(), EPOLL_CTL_ADD, socket_.fd(), &event) == 0;
  }
  // With no way to wait for the socket the link ends and its ports close, so users see a
  // disconnect rather than silence.
  if (!waiting) {
    std::lock_guard<std::mutex> guard(read_lock_);
    EndReadLocked();
    return;
  }
  for (;;) {
    epoll_event ready;
    // An interrupted wait goes on to the read, which does not block and finds nothing at worst.
    // The same holds when another thread emptied the socket first. Errors and hang-ups are left
    // for recvmsg to report.
    if (epoll_wait(waiter.fd(), &ready, 1, -1) < 0 && errno != EINTR) {
      std::lock_guard<std::mutex> guard(read_lock_);
      EndReadLocked();
      return;
    }
    std::lock_guard<std::mutex> guard(read_lock_);
    if (!ReadLocked()) {
      return;
    }
  }
}

void ProcessLink::FeedWaiter(PipeCore* core, int side, uint64_t seen) {
  // Bounded, so that a waiter also sees what reaches its pipe from this
  // process (a close) while it polls.
  constexpr int kPollMilliseconds = 20;
  // Under the read lock no other reader delivers: what came before is in
  // the count, what comes after is read here.
  std::lock_guard<std::mutex> guard(read_lock_);
  // A count other than the one the waiter saw means its pipe changed already, so it should look
  // there instead of waiting on the socket.
  if (read_ended_ || core->ChangeCount(side) != seen) {
    return;
  }
  pollfd ready{socket_.fd(), POLLIN, 0};
  // The lock stays held during the poll, so other readers may wait up to about 20 ms for their
  // turn.
  if (poll(&ready, 1, kPollMilliseconds) > 0) {
    ReadLocked();
  }
}

void ProcessLink::OnSocketReadable() {
  std::lock_guard<std::mutex> guard(read_lock_);
  if (!ReadLocked()) {
    // The socket stays readable at its end; stop polling it.
    watch_->Stop();
  }
}

// Makes one recvmsg call, either into the payload of a large message or into read_buffer_, then
// delivers what is complete. True with nothing read just means there was no data yet.
bool ProcessLink::ReadLocked() {
  if (read_ended_) {
    return false;
  }
  iovec iov;
  if (large_) {
    // Asks for exactly what is missing, so the read cannot run into the next frame. At least one
    // byte is missing while large_ is set; an empty request would return 0 and look like the end
    // of the connection.
    iov = {large_->payload.data() + large_->filled,
           large_->payload.size() - large_->filled};
  } else {
    // Growing may move the buffer, so pointers into it do not outlive a read.
    if (read_buffer_.size() - filled_ < wanted_) {
      read_buffer_.resize(filled_ + wanted_);
    }
    iov = {read_buffer_.data() + filled_, read_buffer_.size() - filled_};
  }
  msghdr header{};
  header.msg_iov = &iov;
  header.msg_iovlen = 1;
  header.msg_control = control_.data();
  header.msg_controllen = control_.size();
  // Must not block, as read_lock_ is held. The close-on-exec flag is set as the descriptors
  // arrive, so a program started at that moment does not inherit them.
  ssize_t got = recvmsg(socket_.fd(), &header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
    return true;
  }
  // Zero means that the peer closed its end; other errors end the link the same way.
  if (got <= 0) {
    return EndReadLocked();
  }
  // Descriptors get owners before anything can fail, so a refused read does not leak them. They
  // queue in order of arrival, and each frame takes as many from the front as its header says.
  for (cmsghdr* cmsg = CMSG_FIRSTHDR(&header); cmsg;
       cmsg = CMSG_NXTHDR(&header, cmsg)) {
    if (cmsg->cmsg_level == SOL_SOCKET && cmsg->cmsg_type == SCM_RIGHTS) {
      // The control header's own length comes off first: three descriptors leave 12 bytes, and 12
      // / 4 is 3.
      size_t count = (cmsg->cmsg_len - CMSG_LEN(0)) / sizeof(int);
      for (size_t i = 0; i < count; ++i) {
        read_fds_.emplace_back(Get<int>(CMSG_DATA(cmsg), i * sizeof(int)));
      }
    }
  }
  // Some descriptors were cut off, so the queue no longer matches the counts in the frames.
  if (header.msg_flags & MSG_CTRUNC) {
    LOG(ERROR) << "peer process sent too many descriptors";
    return FailReadLocked();
  }
  if (large_) {
    large_->filled += static_cast<size_t>(got);
    if (large_->filled < large_->payload.size()) {
      return true;
    }
    // Moved out and reset first, so the next read goes to read_buffer_ again.
    LargeMessage done = std::move(*large_);
    large_.reset();
    std::vector<PlatformHandle> fds = TakeFds(done.fd_count);
    if (!HandleMessage(done.port, done.head.data(), done.head.size(),
                       std::move(done.payload), std::move(fds))) {
      return FailReadLocked();
    }
    return true;
  }
  filled_ += static_cast<size_t>(got);
  if (!ParseLocked()) {
    return FailReadLocked();
  }
  return true;
}

// The handlers run with read_lock_ held, so they must not call SetUnreadLimit or SetRefusalHandler
// on this link, nor shut it down. After an exceeded unread limit both handlers run, that of the
// limit first.
bool ProcessLink::FailReadLocked() {
  // Told before the pipes see the end, so whoever hears of the end can
  // also know why.
  if (over_unread_limit_) {
    LOG(ERROR) << "peer process left more than " << unread_limit_
               << " bytes of its messages unread here: cut off as misbehaving";
    if (on_unread_limit_) {
      std::move(on_unread_limit_).Run();
    }
  } else {
    LOG(ERROR) << "peer process broke the framing or sent a frame over "
               << max_read_frame_body_ << " bytes: cut off";
  }
  if (on_refused_) {
    std::move(on_refused_).Run();
  }
  // Also ends a write of the peer's that waits for room here.
  shutdown(socket_.fd(), SHUT_RDWR);
  EndReadLocked();
  return false;
}

// Counts only messages handled after this call; those already delivered carry no charge. A later
// call replaces both the limit and the handler.
void ProcessLink::SetUnreadLimit(size_t bytes, base::OnceClosure on_exceeded) {
  std::lock_guard<std::mutex> guard(read_lock_);
  unread_limit_ = bytes;
  on_unread_limit_ = std::move(on_exceeded);
}

void ProcessLink::SetRefusalHandler(base::OnceClosure on_refused) {
  std::lock_guard<std::mutex> guard(read_lock_);
  on_refused_ = std::move(on_refused);
}

#if defined(VIREO_TESTING)
// static
void ProcessLink::SetMaxReadFrameBodyForTesting(uint32_t bytes) {
  g_max_read_frame_body_for_testing = bytes;
}
#endif

// Delivers the whole frames in the buffer, moving start_ past each, and keeps a partial one for
// the next read. On false the buffer is left as it is, since the caller ends the link.
bool ProcessLink::ParseLocked() {
  // A message at least this large has its payload read in place.
  constexpr size_t kInPlacePayload = 64 << 10;
  wanted_ = kReadChunk;
  while (filled_ - start_ >= kFrameHeaderSize) {
    uint32_t fields[4];
    std::memcpy(fields, read_buffer_.data() + start_, sizeof(fields));
    // The peer's numbers are checked before anything is allocated or added up from them.
    if (fields[2] > max_read_frame_body_ || fields[3] > kMaxDescriptors) {
      return false;
    }
    size_t frame = kFrameHeaderSize + fields[2];
    size_t have = filled_ - start_;
    const uint8_t* body = read_buffer_.data() + start_ + kFrameHeaderSize;
    if (have < frame) {
      // Example: a body of 1,000,064 bytes with two handles has 64 bytes of head and 1,000,000 of
      // payload. If 200,000 bytes of the frame are here, 199,920 are payload; they are copied once
      // and the other 800,080 go straight to their final buffer.
      if (fields[0] == kFrameMessage && fields[2] >= kInPlacePayload &&
          have >= kFrameHeaderSize + kMessageHeaderSize) {
        uint32_t handle_count = Get<uint32_t>(body, 28);
        if (handle_count > kMaxDescriptors) {
          return false;
        }
        size_t records = kMessageHeaderSize + kHandleRecordSize * handle_count;
        if (fields[2] < records ||
            fields[2] - records != Get<uint32_t>(body, 24)) {
          return false;
        }
        if (have >= kFrameHeaderSize + records) {
          // Descriptors travel with a frame's first bytes, so they must be here even though the
          // body is not.
          if (read_fds_.size() < fields[3]) {
            return false;
          }
          size_t got = have - kFrameHeaderSize - records;
          LargeMessage large{fields[1], fields[3],
                             std::vector<uint8_t>(body, body + records),
                             std::vector<uint8_t>(fields[2] - records), got};
          std::memcpy(large.payload.data(), body + records, got);
          large_.emplace(std::move(large));
          // An incomplete frame is the last thing in the buffer and all of it has been copied out,
          // so the buffer is empty now.
          start_ = filled_ = 0;
          return true;
        }
      }
      // Room for the rest of the frame in one read.
      wanted_ = std::max(kReadChunk, frame - have);
      break;
    }
    if (read_fds_.size() < fields[3]) {
      return false;
    }
    // Taken whatever the kind of frame, so that the queue stays in step with the frames that
    // follow.
    std::vector<PlatformHandle> fds = TakeFds(fields[3]);
    bool handled;
    if (fields[0] == kFramePortClosed) {
      handled = HandlePortClosed(fields[1], body, fields[2]);
    } else if (fields[0] == kFrameMessage && fields[2] >= kMessageHeaderSize &&
               Get<uint32_t>(body, 28) <= kMaxDescriptors) {
      size_t records =
          kMessageHeaderSize + kHandleRecordSize * Get<uint32_t>(body, 28);
      // The size comparison must come first, or the payload's range would begin past its end.
      handled =
          records <= fields[2] &&
          HandleMessage(fields[1], body, records,
                        std::vector<uint8_t>(body + records, body + fields[2]),
                        std::move(fds));
    } else {
      handled = false;
    }
    if (!handled) {
      return false;
    }
    start_ += frame;
  }
  // Two frames of 56 bytes and 10 bytes of a third give start_ 112 and filled_ 122; the 10 bytes
  // move to the front and filled_ becomes 10. The ranges may overlap, hence memmove.
  if (start_ > 0) {
    std::memmove(read_buffer_.data(), read_buffer_.data() + start_,
                 filled_ - start_);
    filled_ -= start_;
    start_ = 0;
  }
  return true;
}

// Needs read_lock_. Does its work once, however many readers notice the end, and drops a half-read
// message and unclaimed descriptors. The constant false lets callers return it as their own
// result.
bool ProcessLink::EndReadLocked() {
  if (!read_ended_) {
    read_ended_ = true;
    large_.reset();
    read_fds_.clear();
    CloseAllPorts();
  }
  return false;
}

// Gives fewer than asked when the queue runs short, so callers compare the counts beforehand.
std::vector<PlatformHandle> ProcessLink::TakeFds(uint32_t count) {
  std::vector<PlatformHandle> taken;
  for (uint32_t i = 0; i < count && !read_fds_.empty(); ++i) {
    taken.push_back(std::move(read_fds_.front()));
    read_fds_.pop_front();
  }
  return taken;
}

bool ProcessLink::HandlePortClosed(uint32_t port,
                                   const uint8_t* body,
                                   size_t size) {
  if (size < 8) {
    return false;
  }
  std::optional<DisconnectReason> reason;
  if (Get<uint32_t>(body, 0)) {
    reason = DisconnectReason{
        Get<uint32_t>(body, 4),
        std::string(reinterpret_cast<const char*>(body + 8), size - 8)};
  }
  scoped_refptr<Port> closed;
  {
    std::lock_guard<std::mutex> guard(ports_lock_);
    auto it = ports_.find(port);
    if (it == ports_.end()) {
      // Not an error: both sides may close a port at the same moment, and the frames cross on the
      // way.
      return true;
    }
    closed = it->second;
    ports_.erase(it);
  }
  // Taken after ports_lock_ is released, to keep the lock order. Another thread may have closed
  // the handle in between, hence the check.
  std::lock_guard<std::mutex> guard(closed->drain);
  if (closed->handle.is_valid()) {
    closed->handle.core()->SetListener(closed->handle.side(), {});
    closed->handle.core()->SetFeeder(1 - closed->handle.side(), {});
    if (reason) {
      closed->handle.CloseWithReason(reason->code, reason->text);
    } else {
      closed->handle.reset();
    }
  }
  return true;
}

bool ProcessLink::HandleMessage(uint32_t port,
                                const uint8_t* head,
                                size_t head_size,
                                std::vector<uint8_t> payload,
                                std::vector<PlatformHandle> fds) {
  if (head_size < kMessageHeaderSize) {
    return false;
  }
  uint32_t payload_size = Get<uint32_t>(head, 24);
  uint32_t handle_count = Get<uint32_t>(head, 28);
  // The head must be exactly as long as its handle count implies, which keeps every record read
  // below inside it.
  if (handle_count > kMaxDescriptors ||
      head_size != kMessageHeaderSize + kHandleRecordSize * handle_count ||
      payload.size() != payload_size) {
    return false;
  }
  Message message(Get<uint32_t>(head, 4), Get<uint32_t>(head, 8));
  message.set_interface_id(Get<uint32_t>(head, 0));
  message.set_trace_nonce(Get<uint32_t>(head, 12));
  message.set_request_id(Get<uint64_t>(head, 16));
  std::vector<bool> fd_taken(fds.size(), false);
  for (uint32_t i = 0; i < handle_count; ++i) {
    size_t at = kMessageHeaderSize + kHandleRecordSize * i;
    uint32_t kind = Get<uint32_t>(head, at);
    uint32_t slot = Get<uint32_t>(head, at + 4);
    AttachedHandle handle;
    handle.size = Get<uint64_t>(head, at + 8);
    if (kind == static_cast<uint32_t>(AttachedHandle::Kind::kMessagePipe)) {
      if (slot != kInvalidSlot) {
        // A port of the peer's numbering that is new here.
        bool peer_numbered = (slot % 2 == 1) != inviter_;
        if (!peer_numbered || FindPort(slot)) {
          return false;
        }
        MessagePipe pipe;
        // One end of a fresh pipe becomes the port and the other travels in the message. The peer
        // registered its port before sending, so anything written here can go back at once.
        scoped_refptr<Port> new_port = AddPort(slot, std::move(pipe.handle1));
        Listen(slot, new_port);
        handle.pipe = std::move(pipe.handle0);
      }
    } else if (kind <=
               static_cast<uint32_t>(AttachedHandle::Kind::kSharedMemory)) {
      handle.kind = static_cast<AttachedHandle::Kind>(kind);
      if (slot != kInvalidSlot) {
        // A slot must name a descriptor of this frame, and only once, since the first use moves it
        // away.
        if (slot >= fds.size() || fd_taken[slot]) {
          return false;
        }
        fd_taken[slot] = true;
        handle.platform = std::move(fds[slot]);
      }
    } else {
      return false;
    }
    message.handles().push_back(std::move(handle));
  }
  message.payload() = std::move(payload);
  // Example: with a limit of 1000 and 900 bytes unread, a message of 150 bytes and a 32-byte head
  // makes 1082 and is refused; exactly 1000 would pass. The flag tells FailReadLocked which
  // handler to run.
  if (unread_limit_ != kNoUnreadLimit) {
    const size_t bytes = message.payload().size() + head_size;
    if (unread_->Add(bytes) > unread_limit_) {
      unread_->Remove(bytes);
      over_unread_limit_ = true;
      return false;
    }
    message.set_unread_charge(UnreadCharge(unread_, bytes));
  }
  scoped_refptr<Port> target = FindPort(port);
  if (!target) {
    // The port closed here already; its handles close with the message.
    return true;
  }
  target->core->Write(target->side, std::move(message));
  return true;
}

// Empties the map under the lock and closes the ports outside it, because a drain holds its port's
// lock while it asks for ports_lock_. A second call finds the map empty.
void ProcessLink::CloseAllPorts() {
  std::map<uint32_t, scoped_refptr<Port>> ports;
  {
    std::lock_guard<std::mutex> guard(ports_lock_);
    ports.swap(ports_);
    shut_down_ = true;
  }
  for (auto& [id, port] : ports) {
    std::lock_guard<std::mutex> guard(port->drain);
    if (port->handle.is_valid()) {
      port->handle.core()->SetListener(port->handle.side(), {});
      port->handle.core()->SetFeeder(1 - port->handle.side(), {});
      port->handle.reset();
    }
  }
}

}  // namespace core

IsolatedConnection::IsolatedConnection() = default;

// Joins the reader thread, so the object must not be destroyed from a handler the link runs.
IsolatedConnection::~IsolatedConnection() {
  if (link_) {
    link_->Shutdown();
  }
}

void IsolatedConnection::SetUnreadLimit(size_t bytes,
                                        base::OnceClosure on_exceeded) {
  CHECK(link_) << "connect first";
  link_->SetUnreadLimit(bytes, std::move(on_exceeded));
}

// Before Connect the handler is only kept; Connect passes it on before reading starts, so the
// first frame can already trigger it.
void IsolatedConnection::SetRefusalHandler(base::OnceClosure on_refused) {
  if (!link_) {
    on_refused_ = std::move(on_refused);
    return;
  }
  link_->SetRefusalHandler(std::move(on_refused));
}

#if defined(VIREO_TESTING)
// static
void IsolatedConnection::SetMaxFrameBytesForTesting(uint32_t bytes) {
  core::ProcessLink::SetMaxReadFrameBodyForTesting(bytes);
}
#endif

// The calling thread becomes the one that watches the socket. Reading has begun by the time this
// returns, and early messages wait in the returned pipe end.
ScopedMessagePipeHandle IsolatedConnection::Connect(PlatformHandle socket,
                                                    Side side) {
  CHECK(!link_) << "one connection per object";
  bool inviter = side == Side::kInviter;
  link_ = base::MakeRefCounted<core::ProcessLink>(std::move(socket), inviter);
  if (on_refused_) {
    link_->SetRefusalHandler(std::move(on_refused_));
  }
  MessagePipe pipe;
  // Port 0 is the first pipe on both sides.
  if (inviter) {
    link_->Start(0, std::move(pipe.handle1));
    return std::move(pipe.handle0);
  }
  link_->Start(0, std::move(pipe.handle0));
  return std::move(pipe.handle1);
}

}  // namespace mojo
