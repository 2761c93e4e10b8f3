/*
 * Pins down the arithmetic of TimeDelta, TimeTicks and Time: how units convert and round, and what
 * happens at the ends of the range. Values count whole microseconds, and the largest and smallest
 * ones act as infinities that absorb further arithmetic instead of wrapping around.
 */
#include "platform/base/time/time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace base {
namespace {

TEST(TimeDeltaTest, MillisecondConversionsRoundTheStatedWay) {
  // Rounding goes by the number line, not toward zero. For example, -1001 us is -1.001 ms, which
  // gives -2 rounded down and -1 rounded up, while -1 us gives -1 and 0.
  struct Case {
    int64_t us;
    int64_t floor_ms;
    int64_t ceil_ms;
  } cases[] = {
      {0, 0, 0},     {1, 0, 1},       {999, 0, 1},
      {1000, 1, 1},  {1001, 1, 2},    {-1, -1, 0},
      {-999, -1, 0}, {-1000, -1, -1}, {-1001, -2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.us);
    TimeDelta delta = Microseconds(c.us);
    EXPECT_EQ(delta.InMilliseconds(), c.floor_ms);
    EXPECT_EQ(delta.InMillisecondsRoundedUp(), c.ceil_ms);
  }
}

TEST(TimeDeltaTest, FactoriesAndArithmetic) {
  EXPECT_EQ(Seconds(2), Milliseconds(2000));
  EXPECT_EQ(Minutes(1), Seconds(60));
  // A fractional argument keeps its fraction: 1.5 ms becomes 1500 us, not 1000.
  EXPECT_EQ(Milliseconds(1.5).InMicroseconds(), 1500);
  EXPECT_DOUBLE_EQ(Milliseconds(250).InSecondsF(), 0.25);
  EXPECT_EQ(Seconds(3) - Seconds(5), -Seconds(2));
  EXPECT_EQ(Seconds(3) * 2, Seconds(6));
  EXPECT_EQ(Seconds(3) / 3, Seconds(1));
  EXPECT_LT(Milliseconds(1), Microseconds(1001));
  EXPECT_TRUE(TimeDelta().is_zero());
}

TEST(TimeDeltaTest, SaturatesAtInfinity) {
  EXPECT_TRUE((TimeDelta::Max() + Seconds(1)).is_max());
  // Taking a second away from infinity leaves infinity, so a deadline of "never" stays one.
  EXPECT_TRUE((TimeDelta::Max() - Seconds(1)).is_max());
  // Two finite values whose sum exceeds the int64_t range by 8 must clamp to the maximum; plain
  // signed addition would overflow.
  EXPECT_TRUE(
      (Microseconds(std::numeric_limits<int64_t>::max() - 1) + Microseconds(10))
          .is_max());
  EXPECT_TRUE((TimeDelta::Min() - Seconds(1)).is_min());
  EXPECT_TRUE((-TimeDelta::Max()).is_min());
  EXPECT_TRUE((TimeDelta::Max() * 2).is_max());
  EXPECT_TRUE((Seconds(1) * -std::numeric_limits<int64_t>::max()).is_min());
  EXPECT_TRUE(Seconds(1e30).is_max());
  EXPECT_TRUE(std::isinf(TimeDelta::Max().InSecondsF()));
  EXPECT_EQ(TimeDelta::Max().InMilliseconds(),
            std::numeric_limits<int64_t>::max());
}

TEST(TimeTicksTest, NowIsMonotonicAndNotNull) {
  TimeTicks first = TimeTicks::Now();
  TimeTicks second = TimeTicks::Now();
  EXPECT_FALSE(first.is_null());
  EXPECT_LE(first, second);
  EXPECT_EQ((first + Seconds(1)) - first, Seconds(1));
  EXPECT_TRUE(TimeTicks().is_null());
}

TEST(TimeTest, UnixAndWindowsEpochConversions) {
  // Time counts from the Windows epoch, 1601-01-01. The Unix epoch lies 134774 days later, and
  // 134774 * 86400 is 11644473600 seconds.
  EXPECT_EQ(Time::UnixEpoch().ToDeltaSinceWindowsEpoch(),
            Seconds(int64_t{11644473600}));
  EXPECT_EQ(Time::FromDeltaSinceWindowsEpoch(Microseconds(42))
                .ToDeltaSinceWindowsEpoch(),
            Microseconds(42));
  Time t = Time::FromSecondsSinceUnixEpoch(1.5);
  EXPECT_EQ(t - Time::UnixEpoch(), Milliseconds(1500));
  EXPECT_DOUBLE_EQ(t.InSecondsFSinceUnixEpoch(), 1.5);
  EXPECT_DOUBLE_EQ(t.InMillisecondsFSinceUnixEpoch(), 1500);
  // Times before 1970 are valid and come out negative relative to the Unix epoch.
  EXPECT_EQ(Time::FromMillisecondsSinceUnixEpoch(-250.0) - Time::UnixEpoch(),
            -Milliseconds(250));
  // A plausible present: after 2020-01-01.
  EXPECT_GT(Time::Now().InSecondsFSinceUnixEpoch(), 1577836800.0);
}

TEST(TimeTest, EdgeValuesSaturateAndMapToInfinity) {
  EXPECT_TRUE((Time::Max() + Seconds(1)).is_max());
  EXPECT_TRUE((Time::Min() - Seconds(1)).is_min());
  EXPECT_TRUE(Time().is_null());
  // A null time converts to 0, not to the -11644473600 that its distance from the Unix epoch would
  // suggest.
  EXPECT_EQ(Time().InSecondsFSinceUnixEpoch(), 0);
  EXPECT_TRUE(std::isinf(Time::Max().InMillisecondsFSinceUnixEpoch()));
  EXPECT_TRUE(
      Time::FromSecondsSinceUnixEpoch(std::numeric_limits<double>::infinity())
          .is_max());
  EXPECT_TRUE(Time::FromSecondsSinceUnixEpoch(1e300).is_max());
  // NaN has no place in the order of times, so it maps to the null time rather than to either end.
  EXPECT_TRUE(
      Time::FromSecondsSinceUnixEpoch(std::numeric_limits<double>::quiet_NaN())
          .is_null());
}

}  // namespace
}  // namespace base
