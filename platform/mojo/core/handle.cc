/*
 * Closes, moves and maps what the move-only handle types own. A message pipe end is a reference to
 * a shared `PipeCore` plus a side number, and giving it up becomes a `Close` of that side;
 * descriptors and mappings go back to the system through `close` and `munmap`. A move empties its
 * source, so a resource has one owner to release it.
 */
#include "platform/mojo/core/handle.h"

#include <sys/mman.h>
#include <unistd.h>

#include "platform/mojo/core/pipe_core.h"

namespace mojo {

ScopedMessagePipeHandle::ScopedMessagePipeHandle() = default;

ScopedMessagePipeHandle::ScopedMessagePipeHandle(
    scoped_refptr<core::PipeCore> core,
    int side)
    : core_(std::move(core)), side_(side) {}

ScopedMessagePipeHandle::ScopedMessagePipeHandle(
    ScopedMessagePipeHandle&& other) noexcept
    : core_(std::move(other.core_)), side_(other.side_) {}

ScopedMessagePipeHandle& ScopedMessagePipeHandle::operator=(
    ScopedMessagePipeHandle&& other) noexcept {
  if (this != &other) {
    reset();
    core_ = std::move(other.core_);
    side_ = other.side_;
  }
  return *this;
}

ScopedMessagePipeHandle::~ScopedMessagePipeHandle() {
  reset();
}

void ScopedMessagePipeHandle::reset() {
  // Emptying `core_` first makes a second close of this handle do nothing, and the local reference
  // keeps the core alive while `Close` runs the peer's listener.
  if (scoped_refptr<core::PipeCore> core = std::move(core_)) {
    core->Close(side_, std::nullopt);
  }
}

void ScopedMessagePipeHandle::CloseWithReason(uint32_t code,
                                              const std::string& text) {
  if (scoped_refptr<core::PipeCore> core = std::move(core_)) {
    core->Close(side_, DisconnectReason{code, text});
  }
}

PlatformHandle& PlatformHandle::operator=(PlatformHandle&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

PlatformHandle::~PlatformHandle() {
  reset();
}

void PlatformHandle::reset() {
  if (fd_ >= 0) {
    close(std::exchange(fd_, -1));
  }
}

// static
SharedMemoryRegion SharedMemoryRegion::Create(size_t size) {
  int fd = memfd_create("vireo-shm", MFD_CLOEXEC);
  if (fd < 0) {
    return {};
  }
  // Owns the descriptor from here on, so the failure return below closes it too.
  PlatformHandle handle(fd);
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    return {};
  }
  return SharedMemoryRegion(std::move(handle), size);
}

SharedMemoryRegion::Mapping SharedMemoryRegion::Map() const {
  if (!is_valid() || size_ == 0) {
    return {};
  }
  void* memory =
      mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, handle_.fd(), 0);
  // `mmap` reports failure as MAP_FAILED, not null, while `Mapping` counts any non-null pointer as
  // valid.
  if (memory == MAP_FAILED) {
    return {};
  }
  return Mapping(memory, size_);
}

SharedMemoryRegion::Mapping& SharedMemoryRegion::Mapping::operator=(
    Mapping&& other) noexcept {
  if (this != &other) {
    if (memory_) {
      munmap(memory_, size_);
    }
    memory_ = std::exchange(other.memory_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

SharedMemoryRegion::Mapping::~Mapping() {
  if (memory_) {
    munmap(memory_, size_);
  }
}

}  // namespace mojo
