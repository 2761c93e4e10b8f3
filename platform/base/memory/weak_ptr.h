#ifndef PLATFORM_BASE_MEMORY_WEAK_PTR_H_
#define PLATFORM_BASE_MEMORY_WEAK_PTR_H_

#include <atomic>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/threading/sequence_checker.h"

namespace base {

template <typename T>
class WeakPtr;
template <typename T>
class WeakPtrFactory;

namespace internal {

// The validity record a factory shares with its weak pointers. The count is
// atomic, so weak pointers may be copied and dropped on any sequence; asking
// whether one is valid is for the sequence that owns the object.
class WeakReference {
 public:
  class Flag : public RefCountedThreadSafe<Flag> {
   public:
    Flag();

    void Invalidate();
    bool IsValid() const;
    // May be asked on any sequence. False means invalid for good; true may be
    // stale.
    bool MaybeValid() const;
    void DetachFromSequence();

   private:
    friend class RefCountedThreadSafe<Flag>;
    ~Flag();

    SEQUENCE_CHECKER(sequence_checker_);
    std::atomic<bool> invalidated_{false};
  };

  WeakReference();
  explicit WeakReference(const scoped_refptr<Flag>& flag);
  ~WeakReference();
  WeakReference(const WeakReference& other);
  WeakReference& operator=(const WeakReference& other);
  WeakReference(WeakReference&& other) noexcept;
  WeakReference& operator=(WeakReference&& other) noexcept;

  void Reset();
  bool IsValid() const;
  bool MaybeValid() const;

 private:
  scoped_refptr<const Flag> flag_;
};

class WeakReferenceOwner {
 public:
  WeakReferenceOwner();
  WeakReferenceOwner(const WeakReferenceOwner&) = delete;
  WeakReferenceOwner& operator=(const WeakReferenceOwner&) = delete;
  ~WeakReferenceOwner();

  WeakReference GetRef() const;
  bool HasRefs() const;
  void Invalidate();

 private:
  scoped_refptr<WeakReference::Flag> flag_;
};

}  // namespace internal

// A pointer that turns null when its object's `WeakPtrFactory` is destroyed
// or invalidated. Copy and destroy it anywhere; test and dereference it only
// on the object's sequence, where nothing can invalidate it in between.
template <typename T>
class WeakPtr {
 public:
  WeakPtr() = default;
  WeakPtr(std::nullptr_t) {}
  template <typename U>
  requires std::is_convertible_v<U*, T*> WeakPtr(const WeakPtr<U>& other)
      : ref_(other.ref_), ptr_(other.ptr_) {}
  template <typename U>
  requires std::is_convertible_v<U*, T*> WeakPtr(WeakPtr<U>&& other)
      : ref_(std::move(other.ref_)), ptr_(other.ptr_) {}

  T* get() const { return ref_.IsValid() ? ptr_ : nullptr; }
  T& operator*() const {
    CHECK(ref_.IsValid());
    return *ptr_;
  }
  T* operator->() const {
    CHECK(ref_.IsValid());
    return ptr_;
  }
  explicit operator bool() const { return get() != nullptr; }

  void reset() {
    ref_.Reset();
    ptr_ = nullptr;
  }
  // For any sequence: false means the object is gone for good.
  bool MaybeValid() const { return ref_.MaybeValid(); }
  // True if this pointed at an object that has gone since.
  bool WasInvalidated() const { return ptr_ && !ref_.IsValid(); }

  friend bool operator==(const WeakPtr& p, std::nullptr_t) { return !p; }

 private:
  template <typename U>
  friend class WeakPtr;
  friend class WeakPtrFactory<T>;

  WeakPtr(internal::WeakReference&& ref, T* ptr)
      : ref_(std::move(ref)), ptr_(ptr) {}

  internal::WeakReference ref_;
  // Valid only while `ref_` is.
  T* ptr_ = nullptr;
};

// Hands out weak pointers to `ptr`. Make it the last member of the object,
// so that it is destroyed, and the weak pointers invalidated, first.
template <class T>
class WeakPtrFactory {
 public:
  explicit WeakPtrFactory(T* ptr) : ptr_(ptr) {}
  WeakPtrFactory(const WeakPtrFactory&) = delete;
  WeakPtrFactory& operator=(const WeakPtrFactory&) = delete;
  ~WeakPtrFactory() = default;

  WeakPtr<T> GetWeakPtr() const { return WeakPtr<T>(owner_.GetRef(), ptr_); }
  // Existing weak pointers turn null; later ones are valid again.
  void InvalidateWeakPtrs() { owner_.Invalidate(); }
  bool HasWeakPtrs() const { return owner_.HasRefs(); }

 private:
  internal::WeakReferenceOwner owner_;
  T* const ptr_;
};

}  // namespace base

#endif  // PLATFORM_BASE_MEMORY_WEAK_PTR_H_
