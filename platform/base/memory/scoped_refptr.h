#ifndef PLATFORM_BASE_MEMORY_SCOPED_REFPTR_H_
#define PLATFORM_BASE_MEMORY_SCOPED_REFPTR_H_

#include <cstddef>
#include <type_traits>
#include <utility>

template <class T>
class scoped_refptr;

namespace base {

// Takes a reference to `ptr`, which may be null.
template <typename T>
scoped_refptr<T> WrapRefCounted(T* ptr) {
  return scoped_refptr<T>(ptr);
}

// Creates a ref-counted object and takes the first reference.
template <typename T, typename... Args>
scoped_refptr<T> MakeRefCounted(Args&&... args) {
  return scoped_refptr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace base

// Holds one reference to a ref-counted object (anything with const `AddRef`
// and `Release`). Copying adds a reference; moving transfers it.
template <class T>
class scoped_refptr {
 public:
  using element_type = T;

  constexpr scoped_refptr() = default;
  constexpr scoped_refptr(std::nullptr_t) {}
  // Takes a new reference: the object may already have others.
  scoped_refptr(T* p) : ptr_(p) {
    if (ptr_) {
      ptr_->AddRef();
    }
  }
  scoped_refptr(const scoped_refptr& r) : scoped_refptr(r.ptr_) {}
  template <typename U>
  requires std::is_convertible_v<U*, T*> scoped_refptr(
      const scoped_refptr<U>& r)
      : scoped_refptr(r.get()) {}
  scoped_refptr(scoped_refptr&& r) noexcept : ptr_(r.ptr_) { r.ptr_ = nullptr; }
  template <typename U>
  requires std::is_convertible_v<U*, T*> scoped_refptr(scoped_refptr<U>&& r)
  noexcept : ptr_(r.release()) {}

  ~scoped_refptr() {
    if (ptr_) {
      ptr_->Release();
    }
  }

  scoped_refptr& operator=(std::nullptr_t) {
    reset();
    return *this;
  }
  scoped_refptr& operator=(T* p) { return *this = scoped_refptr(p); }
  scoped_refptr& operator=(scoped_refptr r) noexcept {
    swap(r);
    return *this;
  }

  T* get() const { return ptr_; }
  T& operator*() const { return *ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

  void reset() { scoped_refptr().swap(*this); }
  // Hands the reference to the caller, who must release it.
  [[nodiscard]] T* release() {
    T* p = ptr_;
    ptr_ = nullptr;
    return p;
  }
  void swap(scoped_refptr& r) noexcept { std::swap(ptr_, r.ptr_); }

  template <typename U>
  bool operator==(const scoped_refptr<U>& rhs) const {
    return ptr_ == rhs.get();
  }
  template <typename U>
  bool operator==(const U* rhs) const {
    return ptr_ == rhs;
  }
  bool operator==(std::nullptr_t) const { return ptr_ == nullptr; }
  template <typename U>
  bool operator<(const scoped_refptr<U>& rhs) const {
    return ptr_ < rhs.get();
  }

 private:
  T* ptr_ = nullptr;
};

#endif  // PLATFORM_BASE_MEMORY_SCOPED_REFPTR_H_
