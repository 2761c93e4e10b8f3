#ifndef PLATFORM_BASE_NO_DESTRUCTOR_H_
#define PLATFORM_BASE_NO_DESTRUCTOR_H_

#include <new>
#include <utility>

namespace base {

// Holds a function-local static that is never destroyed, so that no exit-time
// destructor races with threads still using it.
//   static base::NoDestructor<std::string> name("x");
template <typename T>
class NoDestructor {
 public:
  template <typename... Args>
  explicit NoDestructor(Args&&... args) {
    new (storage_) T(std::forward<Args>(args)...);
  }
  NoDestructor(const NoDestructor&) = delete;
  NoDestructor& operator=(const NoDestructor&) = delete;
  ~NoDestructor() = default;

  T& operator*() { return *get(); }
  const T& operator*() const { return *get(); }
  T* operator->() { return get(); }
  const T* operator->() const { return get(); }
  T* get() { return std::launder(reinterpret_cast<T*>(storage_)); }
  const T* get() const {
    return std::launder(reinterpret_cast<const T*>(storage_));
  }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace base

#endif  // PLATFORM_BASE_NO_DESTRUCTOR_H_
