#ifndef PLATFORM_MOJO_CORE_HANDLE_H_
#define PLATFORM_MOJO_CORE_HANDLE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/base/memory/scoped_refptr.h"

namespace mojo {

namespace core {
class PipeCore;
}  // namespace core

// One end of a message pipe. Closing it (destruction or `reset`) tells the
// other end, after every message sent before.
class ScopedMessagePipeHandle {
 public:
  ScopedMessagePipeHandle();
  ScopedMessagePipeHandle(scoped_refptr<core::PipeCore> core, int side);
  ScopedMessagePipeHandle(ScopedMessagePipeHandle&& other) noexcept;
  ScopedMessagePipeHandle& operator=(ScopedMessagePipeHandle&& other) noexcept;
  ScopedMessagePipeHandle(const ScopedMessagePipeHandle&) = delete;
  ScopedMessagePipeHandle& operator=(const ScopedMessagePipeHandle&) = delete;
  ~ScopedMessagePipeHandle();

  bool is_valid() const { return core_ != nullptr; }
  void reset();
  // Closes the end; the peer's disconnect-with-reason handler gets both.
  void CloseWithReason(uint32_t code, const std::string& text);

  core::PipeCore* core() const { return core_.get(); }
  int side() const { return side_; }

 private:
  scoped_refptr<core::PipeCore> core_;
  int side_ = 0;
};

// An owned file descriptor (a platform file, or the descriptor of a shared
// memory region).
class PlatformHandle {
 public:
  PlatformHandle() = default;
  explicit PlatformHandle(int fd) : fd_(fd) {}
  PlatformHandle(PlatformHandle&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)) {}
  PlatformHandle& operator=(PlatformHandle&& other) noexcept;
  PlatformHandle(const PlatformHandle&) = delete;
  PlatformHandle& operator=(const PlatformHandle&) = delete;
  ~PlatformHandle();

  bool is_valid() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset();

 private:
  int fd_ = -1;
};

// A shared memory region backed by a memfd: it crosses processes as its
// descriptor.
class SharedMemoryRegion {
 public:
  SharedMemoryRegion() = default;
  SharedMemoryRegion(PlatformHandle handle, size_t size)
      : handle_(std::move(handle)), size_(size) {}

  // An invalid region when the system refuses.
  static SharedMemoryRegion Create(size_t size);

  bool is_valid() const { return handle_.is_valid(); }
  size_t size() const { return size_; }
  const PlatformHandle& handle() const { return handle_; }
  PlatformHandle TakeHandle() { return std::move(handle_); }

  // A read-write mapping, unmapped with the object.
  class Mapping {
   public:
    Mapping() = default;
    Mapping(void* memory, size_t size) : memory_(memory), size_(size) {}
    Mapping(Mapping&& other) noexcept
        : memory_(std::exchange(other.memory_, nullptr)),
          size_(std::exchange(other.size_, 0)) {}
    Mapping& operator=(Mapping&& other) noexcept;
    ~Mapping();
    bool is_valid() const { return memory_ != nullptr; }
    uint8_t* data() const { return static_cast<uint8_t*>(memory_); }
    size_t size() const { return size_; }

   private:
    void* memory_ = nullptr;
    size_t size_ = 0;
  };
  Mapping Map() const;

 private:
  PlatformHandle handle_;
  size_t size_ = 0;
};

}  // namespace mojo

#endif  // PLATFORM_MOJO_CORE_HANDLE_H_
