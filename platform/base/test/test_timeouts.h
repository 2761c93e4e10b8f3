#ifndef PLATFORM_BASE_TEST_TEST_TIMEOUTS_H_
#define PLATFORM_BASE_TEST_TEST_TIMEOUTS_H_

#include "platform/base/run_loop.h"
#include "platform/base/time/time.h"

namespace base {

// Deadlines for tests waiting on an event: long enough never to fire on a
// loaded machine, short enough to fail well within the test timeout.
class TestTimeouts {
 public:
  TestTimeouts() = delete;

  static constexpr TimeDelta action_timeout() { return Seconds(10); }
  static constexpr TimeDelta action_max_timeout() { return Seconds(30); }
};

namespace test {

// Runs `run_loop` until it quits or `timeout` passes. False on timeout, for
// the test to assert on: `ASSERT_TRUE(RunLoopWithTimeout(loop))`.
[[nodiscard]] bool RunLoopWithTimeout(
    RunLoop& run_loop,
    TimeDelta timeout = TestTimeouts::action_timeout());

}  // namespace test
}  // namespace base

#endif  // PLATFORM_BASE_TEST_TEST_TIMEOUTS_H_
