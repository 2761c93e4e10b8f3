/*
 * Creates shared memory as an anonymous file and maps it for reading and writing. A region owns
 * the descriptor and a mapping owns its address range, so a mapping stays usable after its region
 * is closed. Moves empty the source, which keeps either resource from being released twice.
 * Failures yield an invalid object.
 */
#include "platform/base/memory/unsafe_shared_memory_region.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <utility>

namespace base {

WritableSharedMemoryMapping::WritableSharedMemoryMapping(void* memory,
                                                         size_t size)
    : memory_(memory), size_(size) {}

WritableSharedMemoryMapping::WritableSharedMemoryMapping(
    WritableSharedMemoryMapping&& other) noexcept
    : memory_(std::exchange(other.memory_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

WritableSharedMemoryMapping& WritableSharedMemoryMapping::operator=(
    WritableSharedMemoryMapping&& other) noexcept {
  // Without this test, a self-move would unmap the memory and lose it.
  if (this != &other) {
    if (memory_) {
      munmap(memory_, size_);
    }
    memory_ = std::exchange(other.memory_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

WritableSharedMemoryMapping::~WritableSharedMemoryMapping() {
  if (memory_) {
    munmap(memory_, size_);
  }
}

UnsafeSharedMemoryRegion UnsafeSharedMemoryRegion::Create(size_t size) {
  // mmap rejects a length of 0, so an empty region could never be mapped.
  if (size == 0) {
    return {};
  }
  const int fd = memfd_create("vireo-shared-memory", MFD_CLOEXEC);
  if (fd < 0) {
    return {};
  }
  // A new memory file has length 0, and touching mapped pages beyond its end would raise SIGBUS.
  // Growing it also fills it with zeros.
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    close(fd);
    return {};
  }
  return UnsafeSharedMemoryRegion(fd, size);
}

UnsafeSharedMemoryRegion::UnsafeSharedMemoryRegion(int fd, size_t size)
    : fd_(fd), size_(size) {}

UnsafeSharedMemoryRegion::UnsafeSharedMemoryRegion(
    UnsafeSharedMemoryRegion&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)) {}

UnsafeSharedMemoryRegion& UnsafeSharedMemoryRegion::operator=(
    UnsafeSharedMemoryRegion&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) {
      close(fd_);
    }
    fd_ = std::exchange(other.fd_, -1);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

UnsafeSharedMemoryRegion::~UnsafeSharedMemoryRegion() {
  if (fd_ >= 0) {
    close(fd_);
  }
}

UnsafeSharedMemoryRegion UnsafeSharedMemoryRegion::Duplicate() const {
  if (fd_ < 0) {
    return {};
  }
  // Plain dup would leave the copy open across exec; this keeps the close-on-exec flag set.
  const int copy = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  return copy < 0 ? UnsafeSharedMemoryRegion()
                  : UnsafeSharedMemoryRegion(copy, size_);
}

WritableSharedMemoryMapping UnsafeSharedMemoryRegion::Map() const {
  if (fd_ < 0) {
    return {};
  }
  // Each call makes a separate mapping, and MAP_SHARED lets writes through one show in the others.
  void* memory =
      mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  // mmap reports failure as MAP_FAILED, which is not null, so it must not reach IsValid as an
  // address.
  return memory == MAP_FAILED ? WritableSharedMemoryMapping()
                              : WritableSharedMemoryMapping(memory, size_);
}

}  // namespace base
