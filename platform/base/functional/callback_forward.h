/*
 * Declares the callback templates without defining them, which lets bind_internal.h name them
 * although callback.h itself includes that header.
 */
#ifndef PLATFORM_BASE_FUNCTIONAL_CALLBACK_FORWARD_H_
#define PLATFORM_BASE_FUNCTIONAL_CALLBACK_FORWARD_H_

namespace base {

template <typename Signature>
class OnceCallback;

template <typename Signature>
class RepeatingCallback;

using OnceClosure = OnceCallback<void()>;
using RepeatingClosure = RepeatingCallback<void()>;

}  // namespace base

#endif  // PLATFORM_BASE_FUNCTIONAL_CALLBACK_FORWARD_H_
