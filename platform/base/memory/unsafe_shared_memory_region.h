#ifndef PLATFORM_BASE_MEMORY_UNSAFE_SHARED_MEMORY_REGION_H_
#define PLATFORM_BASE_MEMORY_UNSAFE_SHARED_MEMORY_REGION_H_

#include <cstddef>
#include <cstdint>

namespace base {

// One writable mapping of a region; unmapped with the object. Move-only.
class WritableSharedMemoryMapping {
 public:
  WritableSharedMemoryMapping() = default;
  WritableSharedMemoryMapping(void* memory, size_t size);
  WritableSharedMemoryMapping(WritableSharedMemoryMapping&& other) noexcept;
  WritableSharedMemoryMapping& operator=(
      WritableSharedMemoryMapping&& other) noexcept;
  ~WritableSharedMemoryMapping();

  bool IsValid() const { return memory_ != nullptr; }
  void* memory() const { return memory_; }
  size_t size() const { return size_; }

 private:
  void* memory_ = nullptr;
  size_t size_ = 0;
};

// Shared memory that every holder may write: an anonymous memory file here,
// which another process maps through its descriptor. Move-only; the
// descriptor is closed with the object.
class UnsafeSharedMemoryRegion {
 public:
  // An invalid region when `size` is 0 or the memory cannot be had.
  static UnsafeSharedMemoryRegion Create(size_t size);

  UnsafeSharedMemoryRegion() = default;
  UnsafeSharedMemoryRegion(UnsafeSharedMemoryRegion&& other) noexcept;
  UnsafeSharedMemoryRegion& operator=(
      UnsafeSharedMemoryRegion&& other) noexcept;
  ~UnsafeSharedMemoryRegion();

  bool IsValid() const { return fd_ >= 0; }
  size_t GetSize() const { return size_; }
  // The descriptor, still owned by the region; -1 when invalid.
  int GetPlatformHandle() const { return fd_; }
  // A second handle to the same memory; invalid on failure.
  UnsafeSharedMemoryRegion Duplicate() const;
  // The whole region mapped; invalid on failure.
  WritableSharedMemoryMapping Map() const;

 private:
  UnsafeSharedMemoryRegion(int fd, size_t size);

  int fd_ = -1;
  size_t size_ = 0;
};

}  // namespace base

#endif  // PLATFORM_BASE_MEMORY_UNSAFE_SHARED_MEMORY_REGION_H_
