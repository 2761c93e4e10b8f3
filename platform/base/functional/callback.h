#ifndef PLATFORM_BASE_FUNCTIONAL_CALLBACK_H_
#define PLATFORM_BASE_FUNCTIONAL_CALLBACK_H_

#include <cstddef>
#include <type_traits>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind_internal.h"
#include "platform/base/functional/callback_forward.h"
#include "platform/base/memory/scoped_refptr.h"

namespace base {

// A callback run at most once: `std::move(cb).Run(args...)`, after which it
// is null. Move-only. Made by `BindOnce`; a `RepeatingCallback` converts to
// it. Running a null callback stops the process.
template <typename R, typename... Args>
class OnceCallback<R(Args...)> {
 public:
  using ResultType = R;
  using RunType = R(Args...);
  using InvokeFn = R (*)(internal::BindStateBase*, Args&&...);

  constexpr OnceCallback() = default;
  constexpr OnceCallback(std::nullptr_t) {}
  // For `BindOnce`.
  OnceCallback(scoped_refptr<internal::BindStateBase> state, InvokeFn invoke)
      : state_(std::move(state)), invoke_(invoke) {}
  OnceCallback(RepeatingCallback<RunType> other)
      : state_(std::move(other.state_)), invoke_(other.invoke_) {}

  OnceCallback(const OnceCallback&) = delete;
  OnceCallback& operator=(const OnceCallback&) = delete;
  OnceCallback(OnceCallback&& other) noexcept
      : state_(std::move(other.state_)), invoke_(other.invoke_) {}
  OnceCallback& operator=(OnceCallback&& other) noexcept {
    state_ = std::move(other.state_);
    invoke_ = other.invoke_;
    return *this;
  }
  OnceCallback& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }

  bool is_null() const { return !state_; }
  explicit operator bool() const { return !is_null(); }
  // Destroys the bound state now.
  void Reset() { state_ = nullptr; }
  // See `BindStateBase`.
  bool IsCancelled() const {
    CHECK(state_);
    return state_->IsCancelled();
  }
  bool MaybeValid() const {
    CHECK(state_);
    return state_->MaybeValid();
  }

  R Run(Args... args) && {
    CHECK(state_) << "running a null callback";
    // The state outlives the call even if the functor drops the last other
    // reference to it.
    scoped_refptr<internal::BindStateBase> state = std::move(state_);
    return invoke_(state.get(), std::forward<Args>(args)...);
  }
  R Run(Args... args) const& = delete;

  // A callback that runs this one, then `then` with its result.
  template <typename ThenR, typename... ThenArgs>
  OnceCallback<ThenR(Args...)> Then(OnceCallback<ThenR(ThenArgs...)> then) && {
    CHECK(then);
    return internal::BindImpl<true>(
        [](OnceCallback first, OnceCallback<ThenR(ThenArgs...)> next,
           Args... args) -> ThenR {
          if constexpr (std::is_void_v<R>) {
            std::move(first).Run(std::forward<Args>(args)...);
            return std::move(next).Run();
          } else {
            return std::move(next).Run(
                std::move(first).Run(std::forward<Args>(args)...));
          }
        },
        std::move(*this), std::move(then));
  }
  template <typename ThenR, typename... ThenArgs>
  OnceCallback<ThenR(Args...)> Then(
      RepeatingCallback<ThenR(ThenArgs...)> then) && {
    return std::move(*this).Then(
        OnceCallback<ThenR(ThenArgs...)>(std::move(then)));
  }

 private:
  scoped_refptr<internal::BindStateBase> state_;
  InvokeFn invoke_ = nullptr;
};

// A callback that may run many times. Copies share one bound state (with an
// atomic count), so copying is cheap and copies may go to other threads.
template <typename R, typename... Args>
class RepeatingCallback<R(Args...)> {
 public:
  using ResultType = R;
  using RunType = R(Args...);
  using InvokeFn = R (*)(internal::BindStateBase*, Args&&...);

  constexpr RepeatingCallback() = default;
  constexpr RepeatingCallback(std::nullptr_t) {}
  // For `BindRepeating`.
  RepeatingCallback(scoped_refptr<internal::BindStateBase> state,
                    InvokeFn invoke)
      : state_(std::move(state)), invoke_(invoke) {}

  RepeatingCallback(const RepeatingCallback&) = default;
  RepeatingCallback& operator=(const RepeatingCallback&) = default;
  RepeatingCallback(RepeatingCallback&& other) noexcept
      : state_(std::move(other.state_)), invoke_(other.invoke_) {}
  RepeatingCallback& operator=(RepeatingCallback&& other) noexcept {
    state_ = std::move(other.state_);
    invoke_ = other.invoke_;
    return *this;
  }
  RepeatingCallback& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }

  bool is_null() const { return !state_; }
  explicit operator bool() const { return !is_null(); }
  void Reset() { state_ = nullptr; }
  bool IsCancelled() const {
    CHECK(state_);
    return state_->IsCancelled();
  }
  bool MaybeValid() const {
    CHECK(state_);
    return state_->MaybeValid();
  }

  R Run(Args... args) const& {
    CHECK(state_) << "running a null callback";
    // Held for the call: the functor may reset the last copy.
    scoped_refptr<internal::BindStateBase> state = state_;
    return invoke_(state.get(), std::forward<Args>(args)...);
  }
  R Run(Args... args) && {
    CHECK(state_) << "running a null callback";
    scoped_refptr<internal::BindStateBase> state = std::move(state_);
    return invoke_(state.get(), std::forward<Args>(args)...);
  }

  // True when both share one bound state (one is a copy of the other).
  bool operator==(const RepeatingCallback& other) const {
    return state_ == other.state_;
  }

 private:
  friend class OnceCallback<R(Args...)>;

  scoped_refptr<internal::BindStateBase> state_;
  InvokeFn invoke_ = nullptr;
};

}  // namespace base

#endif  // PLATFORM_BASE_FUNCTIONAL_CALLBACK_H_
