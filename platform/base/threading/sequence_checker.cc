/*
 * Compares the caller's sequence token with the bound one, binding on the first check, under a
 * lock so that racing first checks agree.
 */
#include "platform/base/threading/sequence_checker.h"

namespace base {

SequenceChecker::SequenceChecker() = default;

bool SequenceChecker::CalledOnValidSequence() const {
  AutoLock hold(lock_);
  internal::SequenceToken current =
      internal::SequenceToken::GetForCurrentThread();
  if (!token_.IsValid()) {
    token_ = current;
  }
  return token_ == current;
}

void SequenceChecker::DetachFromSequence() {
  AutoLock hold(lock_);
  // An invalid token makes the next check bind again.
  token_ = internal::SequenceToken();
}

}  // namespace base
