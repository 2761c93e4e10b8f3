/*
 * Reads the system clocks and converts between microsecond counts, coarser units and Unix-based
 * numbers. Wall time comes from CLOCK_REALTIME shifted to the 1601 base, and ticks come from
 * CLOCK_MONOTONIC unless a process-wide override is set. The conversions test for the infinite
 * ends before they divide, so that an infinity does not turn into an ordinary number.
 */
#include "platform/base/time/time.h"

#include <time.h>

#include <atomic>
#include <cmath>
#include <ostream>

namespace base {

namespace {

int64_t ClockMicroseconds(clockid_t clock) {
  struct timespec ts = {};
  clock_gettime(clock, &ts);
  return int64_t{ts.tv_sec} * 1000 * 1000 + ts.tv_nsec / 1000;
}

// Division in C++ truncates towards zero, so a negative value with a remainder is lowered by one:
// -1500 / 1000 gives -1, then -2. The divisor must be positive.
int64_t FloorDiv(int64_t value, int64_t divisor) {
  int64_t quotient = value / divisor;
  if (value % divisor != 0 && value < 0) {
    --quotient;
  }
  return quotient;
}

// Truncation already rounds negative values up, so the correction is for positive ones: 1500 /
// 1000 gives 1, then 2, while -1500 stays at -1.
int64_t CeilDiv(int64_t value, int64_t divisor) {
  int64_t quotient = value / divisor;
  if (value % divisor != 0 && value > 0) {
    ++quotient;
  }
  return quotient;
}

Time FromUnixUnits(double count, double us_per_unit) {
  if (std::isnan(count)) {
    return Time();
  }
  if (std::isinf(count)) {
    return count > 0 ? Time::Max() : Time::Min();
  }
  // A finite count too large for microseconds saturates in Microseconds, and the addition keeps
  // that infinity.
  return Time::UnixEpoch() + Microseconds(count * us_per_unit);
}

double InUnixUnits(Time time, double us_per_unit) {
  // Without this test the null time would come out as a date in 1601, a large negative number.
  if (time.is_null()) {
    return 0;
  }
  if (time.is_max()) {
    return std::numeric_limits<double>::infinity();
  }
  if (time.is_min()) {
    return -std::numeric_limits<double>::infinity();
  }
  // Subtract in integers first, so large times keep their precision.
  return static_cast<double>((time - Time::UnixEpoch()).InMicroseconds()) /
         us_per_unit;
}

}  // namespace

int64_t TimeDelta::InMilliseconds() const {
  if (is_inf()) {
    return delta_;
  }
  return FloorDiv(delta_, 1000);
}

int64_t TimeDelta::InMillisecondsRoundedUp() const {
  if (is_inf()) {
    return delta_;
  }
  return CeilDiv(delta_, 1000);
}

int64_t TimeDelta::InSeconds() const {
  if (is_inf()) {
    return delta_;
  }
  return FloorDiv(delta_, 1000 * 1000);
}

double TimeDelta::InMillisecondsF() const {
  if (is_max()) {
    return std::numeric_limits<double>::infinity();
  }
  if (is_min()) {
    return -std::numeric_limits<double>::infinity();
  }
  return static_cast<double>(delta_) / 1000;
}

double TimeDelta::InSecondsF() const {
  if (is_max()) {
    return std::numeric_limits<double>::infinity();
  }
  if (is_min()) {
    return -std::numeric_limits<double>::infinity();
  }
  return static_cast<double>(delta_) / (1000 * 1000);
}

// static
namespace {
std::atomic<subtle::TimeTicksNowFunction> g_time_ticks_override{nullptr};
}  // namespace

namespace subtle {
void SetTimeTicksNowOverride(TimeTicksNowFunction now) {
  g_time_ticks_override.store(now);
}
}  // namespace subtle

TimeTicks TimeTicks::Now() {
  // One load serves both the null test and the call, so a concurrent reset cannot slip in between
  // them.
  if (subtle::TimeTicksNowFunction now = g_time_ticks_override.load()) {
    return now();
  }
  return TimeTicks(ClockMicroseconds(CLOCK_MONOTONIC));
}

// static
Time Time::Now() {
  return Time(ClockMicroseconds(CLOCK_REALTIME) + kTimeTToMicrosecondsOffset);
}

// static
Time Time::FromSecondsSinceUnixEpoch(double seconds) {
  return FromUnixUnits(seconds, 1000.0 * 1000.0);
}

// static
Time Time::FromMillisecondsSinceUnixEpoch(double milliseconds) {
  return FromUnixUnits(milliseconds, 1000.0);
}

double Time::InSecondsFSinceUnixEpoch() const {
  return InUnixUnits(*this, 1000.0 * 1000.0);
}

double Time::InMillisecondsFSinceUnixEpoch() const {
  return InUnixUnits(*this, 1000.0);
}

// static
Time Time::FromTimeT(int64_t seconds) {
  return UnixEpoch() + Seconds(seconds);
}

int64_t Time::ToTimeT() const {
  if (is_inf()) {
    return us_;
  }
  // Rounds down, so half a second before 1970 gives -1, not 0.
  return (*this - UnixEpoch()).InSeconds();
}

std::ostream& operator<<(std::ostream& os, TimeDelta delta) {
  return os << delta.InSecondsF() << " s";
}

std::ostream& operator<<(std::ostream& os, TimeTicks ticks) {
  return os << ticks.since_origin().InMicroseconds() << " ticks";
}

std::ostream& operator<<(std::ostream& os, Time time) {
  return os << time.InMillisecondsFSinceUnixEpoch() << " ms since 1970";
}

}  // namespace base
