/*
 * Counts runs of a shared closure down to zero and then runs a final callback once.
 */
#include "platform/base/barrier_closure.h"

#include <atomic>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"

namespace base {

namespace {

class BarrierInfo {
 public:
  BarrierInfo(int num_closures, OnceClosure done)
      : remaining_(num_closures), done_(std::move(done)) {}

  void Run() {
    // `fetch_sub` returns the old value: with three closures the runs see 3, 2 and 1, and the one
    // that sees 1 runs `done_`. The acquire-release order lets it see what earlier runs wrote.
    int before = remaining_.fetch_sub(1, std::memory_order_acq_rel);
    CHECK_GT(before, 0) << "a barrier closure ran too often";
    if (before == 1) {
      std::move(done_).Run();
    }
  }

 private:
  std::atomic<int> remaining_;
  OnceClosure done_;  // Taken by the last run only.
};

}  // namespace

RepeatingClosure BarrierClosure(int num_closures, OnceClosure done) {
  CHECK_GE(num_closures, 0);
  if (num_closures == 0) {
    std::move(done).Run();
    return BindRepeating([] {});
  }
  // `Owned` ties the counter's lifetime to the closure's bound state.
  return BindRepeating(&BarrierInfo::Run,
                       Owned(new BarrierInfo(num_closures, std::move(done))));
}

}  // namespace base
