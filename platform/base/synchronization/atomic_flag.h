#ifndef PLATFORM_BASE_SYNCHRONIZATION_ATOMIC_FLAG_H_
#define PLATFORM_BASE_SYNCHRONIZATION_ATOMIC_FLAG_H_

#include <atomic>

namespace base {

// A flag set once, read from any thread. Writes before `Set` are visible to
// a thread that then sees `IsSet()`.
class AtomicFlag {
 public:
  AtomicFlag() = default;
  AtomicFlag(const AtomicFlag&) = delete;
  AtomicFlag& operator=(const AtomicFlag&) = delete;

  void Set() { flag_.store(true, std::memory_order_release); }
  bool IsSet() const { return flag_.load(std::memory_order_acquire); }
  void UnsafeResetForTesting() {
    flag_.store(false, std::memory_order_release);
  }

 private:
  std::atomic<bool> flag_{false};
};

}  // namespace base

#endif  // PLATFORM_BASE_SYNCHRONIZATION_ATOMIC_FLAG_H_
