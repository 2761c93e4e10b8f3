#ifndef PLATFORM_BASE_FUNCTIONAL_BIND_H_
#define PLATFORM_BASE_FUNCTIONAL_BIND_H_

#include <memory>
#include <utility>

#include "platform/base/functional/bind_internal.h"
#include "platform/base/functional/callback.h"

namespace base {

// Binds `functor` (a function, a lambda, a method or a callback) to the
// leading arguments; the rest come at run time. Bound arguments are stored
// by value. A method's receiver comes first: `Unretained(this)`, a pointer
// to a ref-counted object (a reference is held), a `scoped_refptr`, or a
// `WeakPtr` (the call does nothing once the object is gone; void methods
// only).
template <typename Functor, typename... Args>
auto BindOnce(Functor&& functor, Args&&... args) {
  return internal::BindImpl<true>(std::forward<Functor>(functor),
                                  std::forward<Args>(args)...);
}

// As `BindOnce`; the functor gets the bound arguments as lvalues, so a
// move-only one must be taken by reference.
template <typename Functor, typename... Args>
auto BindRepeating(Functor&& functor, Args&&... args) {
  return internal::BindImpl<false>(std::forward<Functor>(functor),
                                   std::forward<Args>(args)...);
}

// Binds `ptr` with no ownership: the caller guarantees it outlives every run.
template <typename T>
internal::UnretainedWrapper<T> Unretained(T* ptr) {
  return internal::UnretainedWrapper<T>(ptr);
}

// The callback owns `ptr` and deletes it with its bound state; the functor
// gets the raw pointer.
template <typename T>
internal::OwnedWrapper<T> Owned(T* ptr) {
  return internal::OwnedWrapper<T>(std::unique_ptr<T>(ptr));
}
template <typename T>
internal::OwnedWrapper<T> Owned(std::unique_ptr<T>&& ptr) {
  return internal::OwnedWrapper<T>(std::move(ptr));
}

}  // namespace base

#endif  // PLATFORM_BASE_FUNCTIONAL_BIND_H_
