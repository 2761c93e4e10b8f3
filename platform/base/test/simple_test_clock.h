#ifndef PLATFORM_BASE_TEST_SIMPLE_TEST_CLOCK_H_
#define PLATFORM_BASE_TEST_SIMPLE_TEST_CLOCK_H_

#include "platform/base/time/clock.h"

namespace base {

// A clock that stands still until the test moves it.
class SimpleTestClock : public Clock {
 public:
  Time Now() const override { return now_; }
  void SetNow(Time now) { now_ = now; }
  void Advance(TimeDelta delta) { now_ = now_ + delta; }

 private:
  Time now_;
};

}  // namespace base

#endif  // PLATFORM_BASE_TEST_SIMPLE_TEST_CLOCK_H_
