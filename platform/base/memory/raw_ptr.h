#ifndef PLATFORM_BASE_MEMORY_RAW_PTR_H_
#define PLATFORM_BASE_MEMORY_RAW_PTR_H_

namespace base {

// Options the engine's checked pointers take; they change nothing here.
enum class RawPtrTraits : unsigned {
  kEmpty = 0,
  kMayDangle = 1 << 0,
  kAllowPtrArithmetic = 1 << 1,
};

inline constexpr RawPtrTraits DanglingUntriaged = RawPtrTraits::kMayDangle;
inline constexpr RawPtrTraits AllowPtrArithmetic =
    RawPtrTraits::kAllowPtrArithmetic;

}  // namespace base

// A non-owning pointer. Without the engine's allocator there is nothing to
// check, so it is a plain pointer.
template <typename T, base::RawPtrTraits = base::RawPtrTraits::kEmpty>
using raw_ptr = T*;

// A non-owning, never-null reference that can be copied and reassigned.
template <typename T>
class raw_ref {
 public:
  explicit raw_ref(T& ref) : ptr_(&ref) {}
  template <typename U>
  raw_ref(const raw_ref<U>& other) : ptr_(&*other) {}

  T& operator*() const { return *ptr_; }
  T* operator->() const { return ptr_; }
  T& get() const { return *ptr_; }

  friend bool operator==(const raw_ref& a, const raw_ref& b) {
    return a.ptr_ == b.ptr_;
  }

 private:
  T* ptr_;
};

namespace base {
using ::raw_ptr;
using ::raw_ref;
}  // namespace base

#endif  // PLATFORM_BASE_MEMORY_RAW_PTR_H_
