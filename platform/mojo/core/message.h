#ifndef PLATFORM_MOJO_CORE_MESSAGE_H_
#define PLATFORM_MOJO_CORE_MESSAGE_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/base/memory/ref_counted.h"
#include "platform/base/memory/scoped_refptr.h"
#include "platform/mojo/core/handle.h"

namespace mojo {

// The most payload one message may carry to another process. A process
// link writes no larger message and ends the link when its peer sends one.
// Room for 256 MiB of content and what goes with it.
inline constexpr size_t kMaxMessagePayloadBytes = size_t{257} << 20;

// Message flags.
inline constexpr uint32_t kMessageExpectsResponse = 1;
inline constexpr uint32_t kMessageIsResponse = 2;
inline constexpr uint32_t kMessageIsSync = 4;

// A handle carried by a message: another pipe end, a file or a shared memory
// region.
struct AttachedHandle {
  enum class Kind { kMessagePipe, kPlatformFile, kSharedMemory };

  AttachedHandle() = default;
  explicit AttachedHandle(ScopedMessagePipeHandle pipe_handle)
      : kind(Kind::kMessagePipe), pipe(std::move(pipe_handle)) {}
  explicit AttachedHandle(PlatformHandle file_handle)
      : kind(Kind::kPlatformFile), platform(std::move(file_handle)) {}
  explicit AttachedHandle(SharedMemoryRegion region)
      : kind(Kind::kSharedMemory),
        size(region.size()),
        platform(region.TakeHandle()) {}

  bool is_valid() const {
    return kind == Kind::kMessagePipe ? pipe.is_valid() : platform.is_valid();
  }

  Kind kind = Kind::kMessagePipe;
  uint64_t size = 0;  // Of a shared memory region.
  ScopedMessagePipeHandle pipe;
  PlatformHandle platform;
};

// Bytes of messages that one process link delivered and their readers have
// not yet taken and dropped. Thread-safe.
class UnreadBytes : public base::RefCountedThreadSafe<UnreadBytes> {
 public:
  UnreadBytes() = default;
  // The count after adding `bytes`.
  size_t Add(size_t bytes) { return count_.fetch_add(bytes) + bytes; }
  void Remove(size_t bytes) { count_.fetch_sub(bytes); }
  size_t count() const { return count_.load(); }

 private:
  friend class base::RefCountedThreadSafe<UnreadBytes>;
  ~UnreadBytes() = default;

  std::atomic<size_t> count_{0};
};

// A message's share of its link's unread bytes, given back when the
// message goes. Move-only.
class UnreadCharge {
 public:
  UnreadCharge() = default;
  UnreadCharge(scoped_refptr<UnreadBytes> total, size_t bytes)
      : total_(std::move(total)), bytes_(bytes) {}
  UnreadCharge(UnreadCharge&& other)
      : total_(std::move(other.total_)), bytes_(other.bytes_) {
    other.total_ = nullptr;
  }
  UnreadCharge& operator=(UnreadCharge&& other) {
    if (this != &other) {
      Release();
      total_ = std::move(other.total_);
      other.total_ = nullptr;
      bytes_ = other.bytes_;
    }
    return *this;
  }
  UnreadCharge(const UnreadCharge&) = delete;
  UnreadCharge& operator=(const UnreadCharge&) = delete;
  ~UnreadCharge() { Release(); }

 private:
  void Release() {
    if (total_) {
      total_->Remove(bytes_);
      total_ = nullptr;
    }
  }

  scoped_refptr<UnreadBytes> total_;
  size_t bytes_ = 0;
};

// One message of a pipe: the header fields, the payload (the structure
// encoding of the parameters) and the attached handles. Move-only.
class Message {
 public:
  Message() = default;
  Message(uint32_t name, uint32_t flags) : name_(name), flags_(flags) {}
  Message(Message&&) = default;
  Message& operator=(Message&&) = default;
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;

  uint32_t interface_id() const { return interface_id_; }
  void set_interface_id(uint32_t id) { interface_id_ = id; }
  uint32_t name() const { return name_; }
  void set_name(uint32_t name) { name_ = name; }
  uint32_t flags() const { return flags_; }
  void set_flags(uint32_t flags) { flags_ = flags; }
  bool has_flag(uint32_t flag) const { return (flags_ & flag) != 0; }
  uint64_t request_id() const { return request_id_; }
  void set_request_id(uint64_t id) { request_id_ = id; }
  uint32_t trace_nonce() const { return trace_nonce_; }
  void set_trace_nonce(uint32_t nonce) { trace_nonce_ = nonce; }

  std::vector<uint8_t>& payload() { return payload_; }
  const std::vector<uint8_t>& payload() const { return payload_; }
  std::vector<AttachedHandle>& handles() { return handles_; }
  const std::vector<AttachedHandle>& handles() const { return handles_; }
  // Counted among its link's unread bytes until it goes.
  void set_unread_charge(UnreadCharge charge) { charge_ = std::move(charge); }

 private:
  uint32_t interface_id_ = 0;
  uint32_t name_ = 0;
  uint32_t flags_ = 0;
  uint32_t trace_nonce_ = 0;
  uint64_t request_id_ = 0;
  std::vector<uint8_t> payload_;
  std::vector<AttachedHandle> handles_;
  UnreadCharge charge_;
};

}  // namespace mojo

#endif  // PLATFORM_MOJO_CORE_MESSAGE_H_
