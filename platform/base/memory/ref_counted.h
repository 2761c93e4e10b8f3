#ifndef PLATFORM_BASE_MEMORY_REF_COUNTED_H_
#define PLATFORM_BASE_MEMORY_REF_COUNTED_H_

#include <atomic>
#include <cstdint>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/memory/scoped_refptr.h"

namespace base {

namespace subtle {

class RefCountedBase {
 public:
  RefCountedBase(const RefCountedBase&) = delete;
  RefCountedBase& operator=(const RefCountedBase&) = delete;

  bool HasOneRef() const { return ref_count_ == 1; }
  bool HasAtLeastOneRef() const { return ref_count_ >= 1; }

 protected:
  RefCountedBase() = default;
  ~RefCountedBase() { DCHECK_EQ(ref_count_, 0); }

  void AddRef() const { ++ref_count_; }
  // True when the last reference went.
  bool Release() const {
    DCHECK_GT(ref_count_, 0);
    return --ref_count_ == 0;
  }

 private:
  mutable int32_t ref_count_ = 0;
};

class RefCountedThreadSafeBase {
 public:
  RefCountedThreadSafeBase(const RefCountedThreadSafeBase&) = delete;
  RefCountedThreadSafeBase& operator=(const RefCountedThreadSafeBase&) = delete;

  bool HasOneRef() const {
    return ref_count_.load(std::memory_order_acquire) == 1;
  }
  bool HasAtLeastOneRef() const {
    return ref_count_.load(std::memory_order_acquire) >= 1;
  }

 protected:
  RefCountedThreadSafeBase() = default;
  ~RefCountedThreadSafeBase() {
    DCHECK_EQ(ref_count_.load(std::memory_order_relaxed), 0);
  }

  void AddRef() const { ref_count_.fetch_add(1, std::memory_order_relaxed); }
  // True when the last reference went; the acquire makes every other
  // thread's writes visible to the destructor.
  bool Release() const {
    int32_t before = ref_count_.fetch_sub(1, std::memory_order_acq_rel);
    DCHECK_GT(before, 0);
    return before == 1;
  }

 private:
  mutable std::atomic<int32_t> ref_count_{0};
};

}  // namespace subtle

// Base for an object owned by `scoped_refptr`s on one sequence. `T` keeps its
// destructor private and befriends `base::RefCounted<T>`.
template <class T>
class RefCounted : public subtle::RefCountedBase {
 public:
  RefCounted() = default;

  void AddRef() const { subtle::RefCountedBase::AddRef(); }
  void Release() const {
    if (subtle::RefCountedBase::Release()) {
      delete static_cast<const T*>(this);
    }
  }

 protected:
  ~RefCounted() = default;
};

template <class T, typename Traits>
class RefCountedThreadSafe;

// Deletes the object when the last reference goes, on whichever thread that is.
template <typename T>
struct DefaultRefCountedThreadSafeTraits {
  static void Destruct(const T* x) {
    RefCountedThreadSafe<T, DefaultRefCountedThreadSafeTraits>::DeleteInternal(
        x);
  }
};

// Like `RefCounted`, with an atomic count: references may be taken and
// dropped on any thread.
template <class T, typename Traits = DefaultRefCountedThreadSafeTraits<T>>
class RefCountedThreadSafe : public subtle::RefCountedThreadSafeBase {
 public:
  RefCountedThreadSafe() = default;

  void AddRef() const { subtle::RefCountedThreadSafeBase::AddRef(); }
  void Release() const {
    if (subtle::RefCountedThreadSafeBase::Release()) {
      Traits::Destruct(static_cast<const T*>(this));
    }
  }

 protected:
  ~RefCountedThreadSafe() = default;

 private:
  friend struct DefaultRefCountedThreadSafeTraits<T>;
  static void DeleteInternal(const T* x) { delete x; }
};

// A ref-counted box around a plain value.
template <typename T>
class RefCountedData : public RefCountedThreadSafe<RefCountedData<T>> {
 public:
  RefCountedData() = default;
  explicit RefCountedData(T value) : data(std::move(value)) {}

  T data;

 private:
  friend class RefCountedThreadSafe<RefCountedData<T>>;
  ~RefCountedData() = default;
};

}  // namespace base

#endif  // PLATFORM_BASE_MEMORY_REF_COUNTED_H_
