/*
 * Checks callbacks from creation to destruction: how functions, methods and arguments are bound,
 * who owns the bound state, and when it is released. Running a once callback consumes it, so those
 * calls go through std::move and leave the variable null, while repeating callbacks keep their
 * state and share it between copies. The small receiver and notifier classes make lifetime visible
 * through weak pointers, reference counts and a flag set on destruction. The later tests build on
 * this with helpers that run a closure at scope exit, split it in two or count runs before firing.
 */
#include "platform/base/functional/callback.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/barrier_closure.h"
#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback_helpers.h"
#include "platform/base/memory/ref_counted.h"
#include "platform/base/memory/weak_ptr.h"

namespace base {
namespace {

int Subtract(int a, int b) {
  return a - b;
}

// Methods with a known result for binding tests. Add starts from 100, so a wrong receiver would
// show up in the sum.
class Receiver {
 public:
  int Add(int a, int b) { return base_ + a + b; }
  void Record(std::string text) { log_.push_back(std::move(text)); }
  int Base() const { return base_; }
  WeakPtr<Receiver> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

  const std::vector<std::string>& log() const { return log_; }

 private:
  int base_ = 100;
  std::vector<std::string> log_;
  // Declared last so that it is destroyed first, which invalidates weak pointers before the other
  // members go.
  WeakPtrFactory<Receiver> weak_factory_{this};
};

class CountedReceiver : public RefCountedThreadSafe<CountedReceiver> {
 public:
  int Twice(int a) { return 2 * a; }

 private:
  friend class RefCountedThreadSafe<CountedReceiver>;
  // Private, so that only the reference-counting base, a friend, can delete the object.
  ~CountedReceiver() = default;
};

// Sets a flag when destroyed: shows when bound state goes.
class DeleteNotifier {
 public:
  explicit DeleteNotifier(bool* deleted) : deleted_(deleted) {}
  ~DeleteNotifier() { *deleted_ = true; }

 private:
  bool* deleted_;
};

TEST(BindTest, FreeFunctionLambdaAndPartialApplication) {
  EXPECT_EQ(BindOnce(&Subtract, 10).Run(3), 7);
  EXPECT_EQ(BindOnce(&Subtract).Run(10, 3), 7);
  EXPECT_EQ(BindOnce(&Subtract, 10, 3).Run(), 7);
  int captured = 5;
  // The bound 2 fills the first parameter and Run supplies the second: 5 * 2 + 1 = 11.
  OnceCallback<int(int)> lambda =
      BindOnce([&captured](int a, int b) { return captured * a + b; }, 2);
  EXPECT_EQ(std::move(lambda).Run(1), 11);
  EXPECT_TRUE(lambda.is_null());
}

TEST(BindTest, MethodReceivers) {
  Receiver receiver;
  // Unretained adds no ownership, so the receiver must outlive the callback. The sum is 100 + 1 +
  // 2 = 103.
  EXPECT_EQ(BindOnce(&Receiver::Add, Unretained(&receiver), 1).Run(2), 103);
  EXPECT_EQ(BindRepeating(&Receiver::Base, Unretained(&receiver)).Run(), 100);

  auto counted = MakeRefCounted<CountedReceiver>();
  // Even a raw pointer to a reference-counted receiver is retained when bound, as the reference
  // check below shows.
  OnceCallback<int()> by_raw =
      BindOnce(&CountedReceiver::Twice, counted.get(), 4);
  OnceCallback<int()> by_ref = BindOnce(&CountedReceiver::Twice, counted, 5);
  // Both callbacks hold a reference.
  EXPECT_FALSE(counted->HasOneRef());
  EXPECT_EQ(std::move(by_raw).Run(), 8);
  EXPECT_EQ(std::move(by_ref).Run(), 10);
  // Running a once callback also drops its bound reference, so just the local one remains.
  EXPECT_TRUE(counted->HasOneRef());
}

TEST(BindTest, WeakReceiverGoneMakesTheCallDoNothing) {
  auto receiver = std::make_unique<Receiver>();
  RepeatingCallback<void(std::string)> record =
      BindRepeating(&Receiver::Record, receiver->GetWeakPtr());
  record.Run("one");
  EXPECT_EQ(receiver->log(), std::vector<std::string>{"one"});
  EXPECT_FALSE(record.IsCancelled());
  // Destroying the receiver destroys its weak factory, which is what cancels the callback.
  receiver.reset();
  EXPECT_TRUE(record.IsCancelled());
  EXPECT_FALSE(record.MaybeValid());
  record.Run("two");  // Must not touch the dead receiver.
}

TEST(BindTest, BoundArgumentsAreMovedIntoAndOutOfOnceCallbacks) {
  auto value = std::make_unique<int>(42);
  int* raw = value.get();
  OnceCallback<int*()> cb = BindOnce(
      [](std::unique_ptr<int> owned) { return owned.get(); }, std::move(value));
  EXPECT_EQ(value, nullptr);
  // Compares addresses only, since the int is freed with the lambda's parameter. A match proves
  // the same object travelled through without a copy.
  EXPECT_EQ(std::move(cb).Run(), raw);

  // A repeating callback lends its bound argument to each run.
  RepeatingCallback<size_t()> length = BindRepeating(
      [](const std::string& s) { return s.size(); }, std::string("abc"));
  EXPECT_EQ(length.Run(), 3u);
  EXPECT_EQ(length.Run(), 3u);

  // Run-time move-only arguments pass through.
  OnceCallback<int(std::unique_ptr<int>)> deref =
      BindOnce([](std::unique_ptr<int> p) { return *p; });
  EXPECT_EQ(std::move(deref).Run(std::make_unique<int>(9)), 9);
}

TEST(BindTest, OwnedIsDeletedWithTheBoundState) {
  bool deleted = false;
  OnceClosure cb =
      BindOnce([](DeleteNotifier*) {}, Owned(new DeleteNotifier(&deleted)));
  EXPECT_FALSE(deleted);
  // The bound state is deleted as part of the run, without waiting for cb to leave scope.
  std::move(cb).Run();
  EXPECT_TRUE(deleted);

  deleted = false;
  OnceClosure never_run =
      BindOnce([](DeleteNotifier*) {},
               Owned(std::make_unique<DeleteNotifier>(&deleted)));
  // Dropping a callback that was never run must free what it owns as well.
  never_run.Reset();
  EXPECT_TRUE(deleted);
}

TEST(CallbackTest, RepeatingCopiesShareOneBoundState) {
  bool deleted = false;
  int runs = 0;
  RepeatingClosure first =
      BindRepeating([](int* runs, DeleteNotifier*) { ++*runs; }, &runs,
                    Owned(new DeleteNotifier(&deleted)));
  // Copying adds a reference to the same bound state, which is why the two compare equal and one
  // notifier serves both.
  RepeatingClosure second = first;
  EXPECT_TRUE(first == second);
  first.Run();
  second.Run();
  EXPECT_EQ(runs, 2);
  first.Reset();
  EXPECT_FALSE(deleted);
  // The conversion takes over the reference that second held. It is now the last one, so the run
  // below also destroys the state.
  OnceClosure once = std::move(second);
  EXPECT_FALSE(deleted);
  std::move(once).Run();
  EXPECT_EQ(runs, 3);
  EXPECT_TRUE(deleted);
}

TEST(CallbackTest, ThenChainsResults) {
  // Results flow left to right: 4 + 1 = 5, then 5 * 10 gives "50".
  OnceCallback<std::string(int)> chain =
      BindOnce([](int a) {
        return a + 1;
      }).Then(BindOnce([](int b) { return std::to_string(b * 10); }));
  EXPECT_EQ(std::move(chain).Run(4), "50");

  int seen = 0;
  // The factors reveal the order: setting 1 and then multiplying gives 7, while the reverse would
  // leave 1.
  OnceClosure after_void =
      BindOnce([](int* seen) { *seen = 1; }, &seen)
          .Then(BindOnce([](int* seen) { *seen *= 7; }, &seen));
  std::move(after_void).Run();
  EXPECT_EQ(seen, 7);
}

TEST(CallbackDeathTest, RunningANullCallbackFails) {
  OnceClosure null_once;
  EXPECT_DEATH(std::move(null_once).Run(), "null callback");
  RepeatingClosure null_repeating;
  EXPECT_DEATH(null_repeating.Run(), "null callback");
}

TEST(CallbackHelpersTest, DoNothingFitsAnyVoidSignature) {
  OnceCallback<void(int, std::unique_ptr<int>)> once = DoNothing();
  std::move(once).Run(1, std::make_unique<int>(2));
  RepeatingCallback<void(const std::string&)> repeating = DoNothing();
  repeating.Run("x");
  OnceClosure null = NullCallback();
  EXPECT_TRUE(null.is_null());
}

TEST(CallbackHelpersTest, ScopedClosureRunner) {
  int runs = 0;
  // Builds a fresh closure on each call, because a once closure can't serve several runners.
  auto count = [&runs] { return BindOnce([](int* r) { ++*r; }, &runs); };
  { ScopedClosureRunner runner(count()); }
  EXPECT_EQ(runs, 1);

  ScopedClosureRunner run_early(count());
  run_early.RunAndReset();
  EXPECT_EQ(runs, 2);
  // A runner that has already run tests false and has nothing left to run at scope exit.
  EXPECT_FALSE(run_early);

  OnceClosure released;
  {
    ScopedClosureRunner runner(count());
    // Release hands the closure to the caller, so leaving the scope runs nothing and the count
    // stays at 2.
    released = runner.Release();
  }
  EXPECT_EQ(runs, 2);
  std::move(released).Run();
  EXPECT_EQ(runs, 3);

  ScopedClosureRunner assigned(count());
  // Only the replaced closure has run by the check below. The new one runs when the test ends, and
  // runs is still alive then because it was declared earlier.
  assigned = ScopedClosureRunner(count());  // Runs the replaced one.
  EXPECT_EQ(runs, 4);
}

TEST(CallbackHelpersTest, SplitOnceCallbackRunsTheOriginalOnce) {
  int runs = 0;
  // Both halves refer to one original closure, so using either spends it. Running the second adds
  // 5, and the first must then die.
  auto [first, second] =
      SplitOnceCallback(BindOnce([](int* r, int n) { *r += n; }, &runs));
  std::move(second).Run(5);
  EXPECT_EQ(runs, 5);
  EXPECT_DEATH(std::move(first).Run(1), "both halves");
}

TEST(CallbackHelpersTest, BarrierClosureRunsDoneOnLastRun) {
  int done = 0;
  // The barrier is repeating although the closure it guards runs once, on the third call.
  RepeatingClosure barrier =
      BarrierClosure(3, BindOnce([](int* d) { ++*d; }, &done));
  barrier.Run();
  barrier.Run();
  EXPECT_EQ(done, 0);
  barrier.Run();
  EXPECT_EQ(done, 1);

  // A count of zero has no call to wait for, so the closure runs during creation and the returned
  // barrier can be dropped.
  BarrierClosure(0, BindOnce([](int* d) { ++*d; }, &done));
  EXPECT_EQ(done, 2);
}

}  // namespace
}  // namespace base
