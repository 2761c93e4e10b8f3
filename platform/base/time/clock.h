#ifndef PLATFORM_BASE_TIME_CLOCK_H_
#define PLATFORM_BASE_TIME_CLOCK_H_

#include "platform/base/time/time.h"

namespace base {

// A source of wall-clock time a class can be handed, so that tests can set
// the time it sees.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual Time Now() const = 0;
};

// `Time::Now()`; one process-wide instance, never destroyed.
class DefaultClock : public Clock {
 public:
  static DefaultClock* GetInstance();
  Time Now() const override;
};

}  // namespace base

#endif  // PLATFORM_BASE_TIME_CLOCK_H_
