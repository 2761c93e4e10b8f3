/*
 * Covers the two ways of referring to an object that may go away: weak pointers that turn null,
 * and counted references that keep it alive. Weak pointers come from a factory inside the target,
 * so destroying the target or invalidating the factory affects every existing copy at once.
 * Counted objects are destroyed with the last reference, which a flag makes visible.
 */
#include "platform/base/memory/weak_ptr.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "platform/base/memory/ref_counted.h"
#include "platform/base/memory/scoped_refptr.h"

namespace base {
namespace {

class Target {
 public:
  WeakPtr<Target> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }
  void Invalidate() { weak_factory_.InvalidateWeakPtrs(); }
  bool HasWeakPtrs() const { return weak_factory_.HasWeakPtrs(); }

  int value = 7;

 private:
  // The last member, so it is destroyed first and no weak pointer can reach a half-destroyed
  // target.
  WeakPtrFactory<Target> weak_factory_{this};
};

TEST(WeakPtrTest, NullsWhenFactoryDies) {
  auto target = std::make_unique<Target>();
  WeakPtr<Target> weak = target->GetWeakPtr();
  WeakPtr<Target> copy = weak;
  EXPECT_EQ(weak.get(), target.get());
  EXPECT_EQ(weak->value, 7);
  EXPECT_TRUE(weak.MaybeValid());
  target.reset();
  EXPECT_FALSE(weak);
  EXPECT_EQ(copy.get(), nullptr);
  EXPECT_FALSE(copy.MaybeValid());
  EXPECT_TRUE(copy.WasInvalidated());
}

TEST(WeakPtrTest, InvalidateAffectsOnlyExistingPointers) {
  Target target;
  WeakPtr<Target> before = target.GetWeakPtr();
  EXPECT_TRUE(target.HasWeakPtrs());
  target.Invalidate();
  EXPECT_FALSE(before);
  // Invalidated pointers no longer count, although before is still in scope.
  EXPECT_FALSE(target.HasWeakPtrs());
  // The factory stays usable after invalidation and hands out pointers that work.
  WeakPtr<Target> after = target.GetWeakPtr();
  EXPECT_EQ(after.get(), &target);
  after.reset();
  EXPECT_FALSE(after);
  EXPECT_FALSE(target.HasWeakPtrs());
}

TEST(WeakPtrTest, CopiesMayDieOnAnotherThread) {
  Target target;
  WeakPtr<Target> weak = target.GetWeakPtr();
  // Dropping a copy elsewhere is allowed because it doesn't test or dereference the pointer. The
  // lambda is mutable so that it can clear its own copy.
  std::thread([copy = weak]() mutable { copy = nullptr; }).join();
  EXPECT_EQ(weak.get(), &target);
}

TEST(WeakPtrDeathTest, TestedOnAnotherSequenceFails) {
  Target target;
  WeakPtr<Target> weak = target.GetWeakPtr();
  ASSERT_TRUE(weak);  // Binds to this thread.
  // The thread runs inside the death test's statement, so the failure ends the child process and
  // not the test run.
  EXPECT_DEATH(std::thread([&weak] { (void)weak.get(); }).join(), "sequence");
}

class Counted : public RefCountedThreadSafe<Counted> {
 public:
  explicit Counted(bool* destroyed) : destroyed_(destroyed) {}

 private:
  friend class RefCountedThreadSafe<Counted>;
  // Writes through the pointer it was given, so the flag must outlive the object.
  ~Counted() { *destroyed_ = true; }

  bool* destroyed_;
};

TEST(ScopedRefptrTest, LastReferenceDestroys) {
  bool destroyed = false;
  scoped_refptr<Counted> first = MakeRefCounted<Counted>(&destroyed);
  EXPECT_TRUE(first->HasOneRef());
  scoped_refptr<Counted> second = first;
  EXPECT_FALSE(first->HasOneRef());
  scoped_refptr<Counted> moved = std::move(second);
  // Moving transfers the reference without changing the count, and leaves the source null.
  EXPECT_FALSE(second);
  first = nullptr;
  EXPECT_FALSE(destroyed);
  EXPECT_TRUE(moved->HasOneRef());
  Counted* raw = moved.get();
  // Wrapping a raw pointer adds a reference of its own, so the object survives the reset of moved.
  scoped_refptr<Counted> rewrapped = WrapRefCounted(raw);
  moved.reset();
  EXPECT_FALSE(destroyed);
  rewrapped.reset();
  EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace base
