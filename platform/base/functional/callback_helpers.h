#ifndef PLATFORM_BASE_FUNCTIONAL_CALLBACK_HELPERS_H_
#define PLATFORM_BASE_FUNCTIONAL_CALLBACK_HELPERS_H_

#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/synchronization/lock.h"

namespace base {

namespace internal {

class DoNothingCallbackTag {
 public:
  template <typename... Args>
  operator OnceCallback<void(Args...)>() const {
    return BindOnce([](Args...) {});
  }
  template <typename... Args>
  operator RepeatingCallback<void(Args...)>() const {
    return BindRepeating([](Args...) {});
  }
};

class NullCallbackTag {
 public:
  template <typename Sig>
  operator OnceCallback<Sig>() const {
    return OnceCallback<Sig>();
  }
  template <typename Sig>
  operator RepeatingCallback<Sig>() const {
    return RepeatingCallback<Sig>();
  }
};

// What the halves of a split callback share. Either half may run on any
// thread, so taking the callback is locked.
template <typename Sig>
class SplitOnceCallbackState
    : public RefCountedThreadSafe<SplitOnceCallbackState<Sig>> {
 public:
  explicit SplitOnceCallbackState(OnceCallback<Sig> callback)
      : callback_(std::move(callback)) {}

  OnceCallback<Sig> Take() {
    AutoLock hold(lock_);
    CHECK(callback_) << "both halves of a split callback ran";
    return std::move(callback_);
  }

 private:
  friend class RefCountedThreadSafe<SplitOnceCallbackState<Sig>>;
  ~SplitOnceCallbackState() = default;

  Lock lock_;
  OnceCallback<Sig> callback_;  // Guarded by `lock_`.
};

}  // namespace internal

// A void callback of any signature that does nothing.
inline internal::DoNothingCallbackTag DoNothing() {
  return {};
}

// A null callback of any signature.
inline internal::NullCallbackTag NullCallback() {
  return {};
}

// Two callbacks of which the first to run runs `callback`; running the other
// afterwards stops the process. For handing one callback to two exits of
// which exactly one is taken.
template <typename R, typename... Args>
std::pair<OnceCallback<R(Args...)>, OnceCallback<R(Args...)>> SplitOnceCallback(
    OnceCallback<R(Args...)> callback) {
  if (!callback) {
    return {};
  }
  auto state = MakeRefCounted<internal::SplitOnceCallbackState<R(Args...)>>(
      std::move(callback));
  auto run =
      [](const scoped_refptr<internal::SplitOnceCallbackState<R(Args...)>>&
             state,
         Args... args) -> R {
    return state->Take().Run(std::forward<Args>(args)...);
  };
  return {BindOnce(run, state), BindOnce(run, state)};
}

// Runs a closure when it goes out of scope, unless released first.
class ScopedClosureRunner {
 public:
  ScopedClosureRunner() = default;
  explicit ScopedClosureRunner(OnceClosure closure)
      : closure_(std::move(closure)) {}
  ScopedClosureRunner(const ScopedClosureRunner&) = delete;
  ScopedClosureRunner& operator=(const ScopedClosureRunner&) = delete;
  ScopedClosureRunner(ScopedClosureRunner&& other) noexcept
      : closure_(other.Release()) {}
  // Runs the current closure first.
  ScopedClosureRunner& operator=(ScopedClosureRunner&& other) {
    if (this != &other) {
      RunAndReset();
      closure_ = other.Release();
    }
    return *this;
  }
  ~ScopedClosureRunner() { RunAndReset(); }

  explicit operator bool() const { return !!closure_; }

  void RunAndReset() {
    if (closure_) {
      std::move(closure_).Run();
    }
  }
  // Runs the current closure, then keeps `closure`.
  void ReplaceClosure(OnceClosure closure) {
    RunAndReset();
    closure_ = std::move(closure);
  }
  // Hands the closure back without running it.
  [[nodiscard]] OnceClosure Release() { return std::move(closure_); }

 private:
  OnceClosure closure_;
};

}  // namespace base

#endif  // PLATFORM_BASE_FUNCTIONAL_CALLBACK_HELPERS_H_
