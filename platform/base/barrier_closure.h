#ifndef PLATFORM_BASE_BARRIER_CLOSURE_H_
#define PLATFORM_BASE_BARRIER_CLOSURE_H_

#include "platform/base/functional/callback.h"

namespace base {

// A closure that runs `done` when it has been run `num_closures` times, from
// any threads; `done` runs on the thread of the last run. With zero, `done`
// runs at once.
RepeatingClosure BarrierClosure(int num_closures, OnceClosure done);

}  // namespace base

#endif  // PLATFORM_BASE_BARRIER_CLOSURE_H_
