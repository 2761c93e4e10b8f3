/*
 * Serves the system's wall-clock time through one shared instance.
 */
#include "platform/base/time/clock.h"

namespace base {

// static
DefaultClock* DefaultClock::GetInstance() {
  // Initialized once, even when threads race here.
  static DefaultClock* const instance = new DefaultClock;
  return instance;
}

Time DefaultClock::Now() const {
  return Time::Now();
}

}  // namespace base
