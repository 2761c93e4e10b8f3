#ifndef PLATFORM_BASE_THREADING_SEQUENCE_CHECKER_H_
#define PLATFORM_BASE_THREADING_SEQUENCE_CHECKER_H_

#include "platform/base/check.h"
#include "platform/base/synchronization/lock.h"
#include "platform/base/threading/sequence_token_internal.h"

namespace base {

// Checks that an object is used on one sequence only: one thread, or the
// tasks of one sequenced runner, which may move between pool threads. It
// binds to the first sequence that checks; after `DetachFromSequence` the next
// one takes it. Use the macros below.
class SequenceChecker {
 public:
  SequenceChecker();
  SequenceChecker(const SequenceChecker&) = delete;
  SequenceChecker& operator=(const SequenceChecker&) = delete;
  ~SequenceChecker() = default;

  bool CalledOnValidSequence() const;
  void DetachFromSequence();

 private:
  mutable Lock lock_;
  // Invalid until bound. Guarded by `lock_`.
  mutable internal::SequenceToken token_;
};

}  // namespace base

#if DCHECK_IS_ON()
#define SEQUENCE_CHECKER(name) ::base::SequenceChecker name
#define DCHECK_CALLED_ON_VALID_SEQUENCE(name) \
  CHECK((name).CalledOnValidSequence()) << "called on the wrong sequence "
#define DETACH_FROM_SEQUENCE(name) (name).DetachFromSequence()
#else
#define SEQUENCE_CHECKER(name) static_assert(true, "")
#define DCHECK_CALLED_ON_VALID_SEQUENCE(name) DCHECK(true)
#define DETACH_FROM_SEQUENCE(name)
#endif

#endif  // PLATFORM_BASE_THREADING_SEQUENCE_CHECKER_H_
