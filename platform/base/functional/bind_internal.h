/*
 * Turns a functor and its leading arguments into a callback. BindImpl works out the storage types
 * and the signature left after binding, puts everything in a heap-allocated, reference-counted
 * BindState, and gives the callback that state plus a pointer to the matching Invoker::Run. When
 * the callback runs, Invoker casts the base pointer back to the exact state type, and Invoke
 * unwraps the bound arguments, adds the run-time ones after them and calls the functor. A method
 * bound to a WeakPtr takes a separate path that skips the call once the receiver is gone.
 */
#ifndef PLATFORM_BASE_FUNCTIONAL_BIND_INTERNAL_H_
#define PLATFORM_BASE_FUNCTIONAL_BIND_INTERNAL_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/base/functional/callback_forward.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/memory/weak_ptr.h"

namespace base::internal {

// The shared, type-erased state of a bound callback: the functor and the
// bound arguments. Copies of a `RepeatingCallback` share one; the count is
// atomic so copies may live on different threads.
class BindStateBase : public RefCountedThreadSafe<BindStateBase> {
 public:
  BindStateBase(const BindStateBase&) = delete;
  BindStateBase& operator=(const BindStateBase&) = delete;

  // True when running would do nothing (a weak receiver is gone). Asked on
  // the sequence the callback runs on.
  virtual bool IsCancelled() const { return false; }
  // Like `!IsCancelled()`, but may be asked on any sequence and may be stale
  // when true.
  virtual bool MaybeValid() const { return true; }

 protected:
  BindStateBase() = default;
  // Virtual because callbacks hold only a BindStateBase reference: dropping the last one must
  // still destroy the functor and arguments stored in the derived class.
  virtual ~BindStateBase() = default;

 private:
  friend class RefCountedThreadSafe<BindStateBase>;
};

template <typename T>
class UnretainedWrapper {
 public:
  explicit UnretainedWrapper(T* ptr) : ptr_(ptr) {}
  T* get() const { return ptr_; }

 private:
  T* ptr_;
};

template <typename T>
class OwnedWrapper {
 public:
  explicit OwnedWrapper(std::unique_ptr<T> ptr) : ptr_(std::move(ptr)) {}
  T* get() const { return ptr_.get(); }

 private:
  std::unique_ptr<T> ptr_;
};

// What a stored bound argument becomes when the functor is called.
template <typename Stored>
struct BoundArgUnwrapper {
  template <typename U>
  static U&& Unwrap(U&& value) {
    return std::forward<U>(value);
  }
};
template <typename T>
struct BoundArgUnwrapper<UnretainedWrapper<T>> {
  static T* Unwrap(const UnretainedWrapper<T>& wrapper) {
    return wrapper.get();
  }
};
template <typename T>
struct BoundArgUnwrapper<OwnedWrapper<T>> {
  // Taking the wrapper by const reference leaves it in the tuple even in a once call, so the
  // object lives until the bound state is destroyed, after the functor returns.
  static T* Unwrap(const OwnedWrapper<T>& wrapper) { return wrapper.get(); }
};

template <typename T>
inline constexpr bool kIsWeakPtr = false;
template <typename T>
inline constexpr bool kIsWeakPtr<WeakPtr<T>> = true;

template <typename T>
inline constexpr bool kIsOnceCallback = false;
template <typename Sig>
inline constexpr bool kIsOnceCallback<OnceCallback<Sig>> = true;

template <typename T>
inline constexpr bool kIsRepeatingCallback = false;
template <typename Sig>
inline constexpr bool kIsRepeatingCallback<RepeatingCallback<Sig>> = true;

// Checked through a const pointer, so both methods must be callable on a const object. An
// incomplete type does not satisfy it, so the class definition must be visible where a raw
// receiver is bound.
template <typename T>
concept RefCountedType = requires(const T* t) {
  t->AddRef();
  t->Release();
};

// The signature of a callable: `RunType` lists every parameter, a method's
// receiver first.
template <typename Method>
struct CallOperatorTraits;
// Constness and noexcept are part of a method's type, so each combination needs its own
// specialization. An ordinary lambda matches a const form and a mutable one a non-const form.
template <typename R, typename C, typename... Args>
struct CallOperatorTraits<R (C::*)(Args...)> {
  using RunType = R(Args...);
};
template <typename R, typename C, typename... Args>
struct CallOperatorTraits<R (C::*)(Args...) const> {
  using RunType = R(Args...);
};
template <typename R, typename C, typename... Args>
struct CallOperatorTraits<R (C::*)(Args...) noexcept> {
  using RunType = R(Args...);
};
template <typename R, typename C, typename... Args>
struct CallOperatorTraits<R (C::*)(Args...) const noexcept> {
  using RunType = R(Args...);
};

template <typename F>
struct FunctorTraits {
  // An overloaded or templated operator() has no single address, so no one signature could be
  // deduced from it.
  static_assert(
      requires { &F::operator(); },
      "only functions, methods, callbacks and lambdas without "
      "`auto` parameters can be bound");
  using RunType =
      typename CallOperatorTraits<decltype(&F::operator())>::RunType;
  static constexpr bool kIsMethod = false;
};
template <typename R, typename... Args>
struct FunctorTraits<R (*)(Args...)> {
  using RunType = R(Args...);
  static constexpr bool kIsMethod = false;
};
template <typename R, typename... Args>
struct FunctorTraits<R (*)(Args...) noexcept> {
  using RunType = R(Args...);
  static constexpr bool kIsMethod = false;
};
// The receiver counts as a parameter: `void (C::*)(int)` becomes `void(C*, int)`, so binding the
// receiver alone leaves `void(int)`.
template <typename R, typename C, typename... Args>
struct FunctorTraits<R (C::*)(Args...)> {
  using RunType = R(C*, Args...);
  static constexpr bool kIsMethod = true;
};
template <typename R, typename C, typename... Args>
struct FunctorTraits<R (C::*)(Args...) const> {
  using RunType = R(const C*, Args...);
  static constexpr bool kIsMethod = true;
};
template <typename R, typename C, typename... Args>
struct FunctorTraits<R (C::*)(Args...) noexcept> {
  using RunType = R(C*, Args...);
  static constexpr bool kIsMethod = true;
};
template <typename R, typename C, typename... Args>
struct FunctorTraits<R (C::*)(Args...) const noexcept> {
  using RunType = R(const C*, Args...);
  static constexpr bool kIsMethod = true;
};
// Callbacks have Run() rather than operator(), so the primary template would reject them.
template <typename R, typename... Args>
struct FunctorTraits<OnceCallback<R(Args...)>> {
  using RunType = R(Args...);
  static constexpr bool kIsMethod = false;
};
template <typename R, typename... Args>
struct FunctorTraits<RepeatingCallback<R(Args...)>> {
  using RunType = R(Args...);
  static constexpr bool kIsMethod = false;
};

// `RunType` without its first `N` parameters: what is left after binding.
template <size_t N, typename RunType>
struct DropParams;
template <typename R, typename... Args>
struct DropParams<0, R(Args...)> {
  using Type = R(Args...);
};
// Removes one parameter per step: N = 2 on `void(int, char, bool)` goes to N = 1 on `void(char,
// bool)`, then to N = 0 on `void(bool)`. Without the constraint, N = 0 with parameters left would
// match both specializations and be ambiguous.
template <size_t N, typename R, typename First, typename... Rest>
requires(N > 0) struct DropParams<N, R(First, Rest...)> {
  using Type = typename DropParams<N - 1, R(Rest...)>::Type;
};

template <typename RunType>
inline constexpr size_t kParamCount = 0;
template <typename R, typename... Args>
inline constexpr size_t kParamCount<R(Args...)> = sizeof...(Args);

// How a method's receiver is kept: a raw pointer to a ref-counted object
// holds a reference; any other raw pointer must be spelled `Unretained`, so
// that an unowned `this` is a visible choice.
template <bool kIsReceiver, typename A>
struct FirstArgStorage {
  using Type = std::decay_t<A>;
};
// Only a method's first argument gets here. An UnretainedWrapper is not a pointer, so it takes the
// primary template and is stored as it is; a raw pointer passed first to a plain function also
// stays raw.
template <typename A>
requires std::is_pointer_v<std::decay_t<A>>
struct FirstArgStorage<true, A> {
  using Pointee = std::remove_pointer_t<std::decay_t<A>>;
  static_assert(RefCountedType<Pointee>,
                "bind a raw receiver with base::Unretained(), or better, a "
                "WeakPtr");
  using Type = scoped_refptr<Pointee>;
};

// Yields void for an empty pack, so BindState can name its first bound type even when nothing is
// bound.
template <typename... Ts>
struct FirstType {
  using Type = void;
};
template <typename First, typename... Rest>
struct FirstType<First, Rest...> {
  using Type = First;
};

template <typename Functor, typename... Bound>
class BindState final : public BindStateBase {
 public:
  using FirstBound = typename FirstType<Bound...>::Type;
  // Both conditions matter: a WeakPtr bound to a function or lambda is an ordinary argument, and
  // that call runs even when the object is gone.
  static constexpr bool kIsWeakCall =
      FunctorTraits<Functor>::kIsMethod && kIsWeakPtr<FirstBound>;

  template <typename F, typename... Args>
  explicit BindState(F&& functor, Args&&... args)
      : functor_(std::forward<F>(functor)),
        bound_(std::forward<Args>(args)...) {}

  // Looks only at a weak receiver or at a callback used as the functor. Callbacks bound as
  // arguments, as OnceCallback::Then does, are not consulted, so such a chain reports false.
  bool IsCancelled() const override {
    if constexpr (kIsWeakCall) {
      return !std::get<0>(bound_);
    } else if constexpr (kIsOnceCallback<Functor> ||
                         kIsRepeatingCallback<Functor>) {
      return functor_.IsCancelled();
    } else {
      return false;
    }
  }

  bool MaybeValid() const override {
    if constexpr (kIsWeakCall) {
      return std::get<0>(bound_).MaybeValid();
    } else if constexpr (kIsOnceCallback<Functor> ||
                         kIsRepeatingCallback<Functor>) {
      return functor_.MaybeValid();
    } else {
      return true;
    }
  }

  // `kOnce` moves the functor and the bound arguments out; a repeating call
  // passes them as lvalues so the next call finds them intact.
  template <bool kOnce, typename R, typename... Unbound>
  R Invoke(Unbound&&... unbound) {
    if constexpr (kIsWeakCall) {
      static_assert(std::is_void_v<R>,
                    "a weakly bound method must return void: it may not run");
      // The sequence leaves out the receiver and is shifted by one in InvokeWeak: with a WeakPtr
      // and two more arguments bound, indices 0 and 1 pick tuple elements 1 and 2.
      InvokeWeak<kOnce>(std::make_index_sequence<sizeof...(Bound) - 1>(),
                        std::forward<Unbound>(unbound)...);
    } else {
      return InvokeAll<kOnce, R>(std::index_sequence_for<Bound...>(),
                                 std::forward<Unbound>(unbound)...);
    }
  }

 private:
  ~BindState() override = default;

  // The decltype(auto) return keeps plain values as references into the tuple, so nothing is
  // copied here; the move is only a cast, and the functor's own parameter does the actual moving.
  template <bool kOnce, size_t I>
  decltype(auto) BoundArg() {
    using Stored = std::tuple_element_t<I, std::tuple<Bound...>>;
    if constexpr (kOnce) {
      return BoundArgUnwrapper<Stored>::Unwrap(std::move(std::get<I>(bound_)));
    } else {
      return BoundArgUnwrapper<Stored>::Unwrap(std::get<I>(bound_));
    }
  }

  template <bool kOnce, typename... Args>
  decltype(auto) CallFunctor(Args&&... args) {
    // A OnceCallback can only be run as an rvalue, and neither kind of callback works with
    // std::invoke. The remaining functors do, including methods, whose scoped_refptr receiver
    // std::invoke dereferences itself.
    if constexpr (kIsOnceCallback<Functor>) {
      return std::move(functor_).Run(std::forward<Args>(args)...);
    } else if constexpr (kIsRepeatingCallback<Functor>) {
      return functor_.Run(std::forward<Args>(args)...);
    } else if constexpr (kOnce) {
      return std::invoke(std::move(functor_), std::forward<Args>(args)...);
    } else {
      return std::invoke(functor_, std::forward<Args>(args)...);
    }
  }

  template <bool kOnce, typename R, size_t... I, typename... Unbound>
  R InvokeAll(std::index_sequence<I...>, Unbound&&... unbound) {
    // Bound arguments come first: with 1 and 'a' bound, running with true calls the functor as (1,
    // 'a', true).
    return CallFunctor<kOnce>(BoundArg<kOnce, I>()...,
                              std::forward<Unbound>(unbound)...);
  }

  template <bool kOnce, size_t... I, typename... Unbound>
  void InvokeWeak(std::index_sequence<I...>, Unbound&&... unbound) {
    auto* receiver = std::get<0>(bound_).get();
    // Tested before any argument is unwrapped, so a skipped call leaves the bound arguments in
    // place, to be destroyed with the state.
    if (!receiver) {
      return;
    }
    CallFunctor<kOnce>(receiver, BoundArg<kOnce, I + 1>()...,
                       std::forward<Unbound>(unbound)...);
  }

  Functor functor_;
  std::tuple<Bound...> bound_;
};

template <typename Functor, typename... Args>
struct MakeBindStateType {
  using Type = BindState<Functor>;
};
// Only the first argument may become a scoped_refptr; the others are decayed, so references turn
// into copies and a string literal is stored as a `const char*`, not as its characters.
template <typename Functor, typename First, typename... Rest>
struct MakeBindStateType<Functor, First, Rest...> {
  using FirstStorage =
      typename FirstArgStorage<FunctorTraits<Functor>::kIsMethod, First>::Type;
  using Type = BindState<Functor, FirstStorage, std::decay_t<Rest>...>;
};

// Calls a bind state through the callback's signature.
template <typename State, bool kOnce, typename RunType>
struct Invoker;
template <typename State, bool kOnce, typename R, typename... Args>
struct Invoker<State, kOnce, R(Args...)> {
  // The cast is valid because BindImpl pairs each state with the Run of the same State type.
  // `Args&&` passes on the callback's own parameters without another copy: `int` arrives as
  // `int&&`, while `int&` stays `int&`.
  static R Run(BindStateBase* base, Args&&... args) {
    return static_cast<State*>(base)->template Invoke<kOnce, R>(
        std::forward<Args>(args)...);
  }
};

// For example, binding 5 to a `void (*)(int, char)` once stores an int beside the function pointer
// and returns a `OnceCallback<void(char)>`.
template <bool kOnce, typename Functor, typename... Args>
auto BindImpl(Functor&& functor, Args&&... args) {
  using F = std::decay_t<Functor>;
  using RunType = typename FunctorTraits<F>::RunType;
  // For methods the receiver is included in the count, so one taking a single int accepts at most
  // two bound arguments.
  static_assert(sizeof...(Args) <= kParamCount<RunType>,
                "more arguments bound than the functor takes");
  // The first run would empty the inner callback, leaving nothing for a second.
  static_assert(kOnce || !kIsOnceCallback<F>,
                "a OnceCallback cannot become a RepeatingCallback");
  using State = typename MakeBindStateType<F, Args...>::Type;
  using UnboundRunType = typename DropParams<sizeof...(Args), RunType>::Type;
  using Callback = std::conditional_t<kOnce, OnceCallback<UnboundRunType>,
                                      RepeatingCallback<UnboundRunType>>;
  // Only these kinds can be null; a lambda has no such state. The test has to come before the
  // functor is forwarded, since that may move from it, and it reports a null at the bind rather
  // than at a later run.
  if constexpr (std::is_pointer_v<F> || std::is_member_pointer_v<F> ||
                kIsOnceCallback<F> || kIsRepeatingCallback<F>) {
    CHECK(functor) << "binding a null functor";
  }
  return Callback(
      scoped_refptr<BindStateBase>(new State(std::forward<Functor>(functor),
                                             std::forward<Args>(args)...)),
      &Invoker<State, kOnce, UnboundRunType>::Run);
}

}  // namespace base::internal

#endif  // PLATFORM_BASE_FUNCTIONAL_BIND_INTERNAL_H_
