/*
 * Tracks whether an object may still be used, through a ref-counted flag shared by one owner and
 * the references it hands out. The owner sets the flag when it is destroyed or invalidated, and
 * the flag lives on until the last reference drops it. A set flag is never cleared; the owner
 * starts a new one instead.
 */
#include "platform/base/memory/weak_ptr.h"

namespace base::internal {

WeakReference::Flag::Flag() = default;
WeakReference::Flag::~Flag() = default;

void WeakReference::Flag::Invalidate() {
  // Invalidating on another sequence is safe when no weak pointer is left to
  // race with it.
#if DCHECK_IS_ON()
  DCHECK(HasOneRef() || sequence_checker_.CalledOnValidSequence())
      << "weak pointers must be invalidated on the sequence they are used on";
#endif
  // Pairs with the acquire loads below: a thread that sees true also sees what was written before
  // invalidation.
  invalidated_.store(true, std::memory_order_release);
}

bool WeakReference::Flag::IsValid() const {
  DCHECK_CALLED_ON_VALID_SEQUENCE(sequence_checker_)
      << "a weak pointer is tested on a sequence other than its object's";
  return !invalidated_.load(std::memory_order_acquire);
}

bool WeakReference::Flag::MaybeValid() const {
  return !invalidated_.load(std::memory_order_acquire);
}

void WeakReference::Flag::DetachFromSequence() {
  DETACH_FROM_SEQUENCE(sequence_checker_);
}

WeakReference::WeakReference() = default;
WeakReference::WeakReference(const scoped_refptr<Flag>& flag) : flag_(flag) {}
WeakReference::~WeakReference() = default;
WeakReference::WeakReference(const WeakReference& other) = default;
WeakReference& WeakReference::operator=(const WeakReference& other) = default;
WeakReference::WeakReference(WeakReference&& other) noexcept = default;
WeakReference& WeakReference::operator=(WeakReference&& other) noexcept =
    default;

void WeakReference::Reset() {
  flag_ = nullptr;
}

bool WeakReference::IsValid() const {
  // A default-made, reset or moved-from reference has no flag and counts as invalid.
  return flag_ && flag_->IsValid();
}

bool WeakReference::MaybeValid() const {
  return flag_ && flag_->MaybeValid();
}

WeakReferenceOwner::WeakReferenceOwner()
    : flag_(MakeRefCounted<WeakReference::Flag>()) {}

WeakReferenceOwner::~WeakReferenceOwner() {
  flag_->Invalidate();
}

WeakReference WeakReferenceOwner::GetRef() const {
  // With no weak pointer out, the next one may be used on a new sequence.
  if (!HasRefs()) {
    flag_->DetachFromSequence();
  }
  return WeakReference(flag_);
}

bool WeakReferenceOwner::HasRefs() const {
  // The owner itself holds one reference, so two weak references out make a count of 3.
  return !flag_->HasOneRef();
}

void WeakReferenceOwner::Invalidate() {
  // The old flag must be set before it is replaced, since the owner cannot reach it afterwards.
  // Earlier references keep the old flag and stay invalid, while later ones share the new flag.
  flag_->Invalidate();
  flag_ = MakeRefCounted<WeakReference::Flag>();
}

}  // namespace base::internal
