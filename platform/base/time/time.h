/*
 * Defines three value types over a 64-bit microsecond count: a span, a point on the monotonic
 * clock and a wall-clock point. Unit helpers such as Seconds build spans; a point plus or minus a
 * span gives a point, and two points of one type subtract to a span, while no operator mixes the
 * two kinds of point. Sums and differences go through the helpers in time_internal, which treat
 * the two ends of the int64_t range as infinities. Zero is an ordinary span but marks an unset
 * point.
 */
#ifndef PLATFORM_BASE_TIME_TIME_H_
#define PLATFORM_BASE_TIME_TIME_H_

#include <compare>
#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <limits>

namespace base {

namespace time_internal {

// These two values double as plus and minus infinity in the classes below, so a finite result that
// lands on one of them counts as infinite from then on.
inline constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
inline constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();

// Adds microsecond counts, clamping at the ends; an infinite operand stays
// infinite, so that `Max()` survives any finite offset.
constexpr int64_t SaturatedAdd(int64_t a, int64_t b) {
  // The left operand is tested first and wins when both are infinite: Max plus Min gives Max.
  if (a == kInt64Max || a == kInt64Min) {
    return a;
  }
  if (b == kInt64Max || b == kInt64Min) {
    return b;
  }
  int64_t result = 0;
  if (__builtin_add_overflow(a, b, &result)) {
    // A sum can overflow only when both operands have the same sign, so the sign of b alone tells
    // which end was passed.
    return b > 0 ? kInt64Max : kInt64Min;
  }
  return result;
}

// Swaps the two infinities. Plain negation of kInt64Min would overflow, as the positive range is
// one shorter.
constexpr int64_t SaturatedNegate(int64_t a) {
  if (a == kInt64Min) {
    return kInt64Max;
  }
  if (a == kInt64Max) {
    return kInt64Min;
  }
  return -a;
}

// An infinite b changes sign first, so a finite value minus Max gives Min. Max minus Max is Max
// plus Min, which gives Max and not zero.
constexpr int64_t SaturatedSub(int64_t a, int64_t b) {
  return SaturatedAdd(a, SaturatedNegate(b));
}

constexpr int64_t SaturatedFromDouble(double value) {
  // Only NaN differs from itself; it becomes zero.
  if (value != value) {
    return 0;
  }
  // Casting a double outside the int64_t range is undefined, so both limits are tested before the
  // cast. Near this size doubles lie 1024 apart, and the literal stands for the last one below
  // 2^63.
  if (value >= 9.2233720368547748e18) {
    return kInt64Max;
  }
  if (value <= -9.2233720368547758e18) {
    return kInt64Min;
  }
  // The cast drops the fraction towards zero: 1.9 gives 1 and -1.9 gives -1.
  return static_cast<int64_t>(value);
}

constexpr int64_t SaturatedMul(int64_t a, int64_t factor) {
  int64_t result = 0;
  if (__builtin_mul_overflow(a, factor, &result)) {
    // Overflow means that neither factor is zero, so the signs decide the end: kInt64Max times 2
    // gives kInt64Max, and times -2 gives kInt64Min.
    return (a < 0) != (factor < 0) ? kInt64Min : kInt64Max;
  }
  return result;
}

}  // namespace time_internal

// A signed span of time in microseconds. Arithmetic saturates: `Max()` and
// `Min()` stand for plus and minus infinity.
class TimeDelta {
 public:
  constexpr TimeDelta() = default;

  static constexpr TimeDelta FromInternalValue(int64_t us) {
    return TimeDelta(us);
  }
  static constexpr TimeDelta Max() {
    return TimeDelta(time_internal::kInt64Max);
  }
  static constexpr TimeDelta Min() {
    return TimeDelta(time_internal::kInt64Min);
  }

  constexpr bool is_zero() const { return delta_ == 0; }
  constexpr bool is_positive() const { return delta_ > 0; }
  constexpr bool is_negative() const { return delta_ < 0; }
  constexpr bool is_max() const { return delta_ == time_internal::kInt64Max; }
  constexpr bool is_min() const { return delta_ == time_internal::kInt64Min; }
  constexpr bool is_inf() const { return is_max() || is_min(); }

  constexpr int64_t InMicroseconds() const { return delta_; }
  // Rounded towards minus infinity.
  int64_t InMilliseconds() const;
  // Rounded towards plus infinity.
  int64_t InMillisecondsRoundedUp() const;
  // Rounded towards minus infinity, so a span of -1 microsecond gives -1. An infinite span returns
  // the raw int64_t end, undivided.
  int64_t InSeconds() const;
  // The floating-point forms keep the fraction and turn Max and Min into real infinities.
  double InMillisecondsF() const;
  double InSecondsF() const;

  constexpr TimeDelta operator+(TimeDelta other) const {
    return TimeDelta(time_internal::SaturatedAdd(delta_, other.delta_));
  }
  constexpr TimeDelta operator-(TimeDelta other) const {
    return TimeDelta(time_internal::SaturatedSub(delta_, other.delta_));
  }
  constexpr TimeDelta operator-() const {
    return TimeDelta(time_internal::SaturatedNegate(delta_));
  }
  constexpr TimeDelta& operator+=(TimeDelta other) {
    return *this = *this + other;
  }
  constexpr TimeDelta& operator-=(TimeDelta other) {
    return *this = *this - other;
  }
  // An integral factor multiplies exactly or saturates. A floating-point factor goes through
  // double, which holds whole microseconds exactly up to 2^53, about 285 years.
  template <typename T>
  requires std::is_arithmetic_v<T>
  constexpr TimeDelta operator*(T factor) const {
    if constexpr (std::is_integral_v<T>) {
      return TimeDelta(time_internal::SaturatedMul(delta_, factor));
    } else {
      return TimeDelta(time_internal::SaturatedFromDouble(
          static_cast<double>(delta_) * factor));
    }
  }
  template <typename T>
  requires std::is_arithmetic_v<T>
  constexpr TimeDelta operator/(T divisor) const {
    if constexpr (std::is_integral_v<T>) {
      // A zero divisor gives an infinity instead of a trap, and an infinite span stays infinite.
      // The signs pick the end: -5 / 0 gives Min, 0 / 0 gives Max, and Max / -2 gives Min.
      if (divisor == 0 || is_inf()) {
        return (delta_ < 0) != (divisor < 0) ? Min() : Max();
      }
      if (divisor == -1) {
        return -*this;
      }
      // Truncates towards zero, unlike InMilliseconds: -7 microseconds divided by 2 gives -3.
      return TimeDelta(delta_ / divisor);
    } else {
      // Here zero divided by 0.0 is NaN, which becomes a zero span, where the integral branch
      // gives Max.
      return TimeDelta(time_internal::SaturatedFromDouble(
          static_cast<double>(delta_) / divisor));
    }
  }
  // How many times `other` fits, as a fraction.
  constexpr double operator/(TimeDelta other) const {
    return static_cast<double>(delta_) / static_cast<double>(other.delta_);
  }
  // The other span must not be zero, since an integer remainder by zero is undefined. The result
  // takes the sign of the left side: -7 % 3 gives -1.
  constexpr TimeDelta operator%(TimeDelta other) const {
    return TimeDelta(delta_ % other.delta_);
  }

  // Compares the raw counts, so Min sorts before and Max after each finite span. The defaulted
  // form also supplies equality.
  constexpr auto operator<=>(const TimeDelta&) const = default;

 private:
  // Private and explicit, so that a bare integer cannot become a span without naming its unit.
  constexpr explicit TimeDelta(int64_t us) : delta_(us) {}

  int64_t delta_ = 0;
};

template <typename T>
requires std::is_arithmetic_v<T>
constexpr TimeDelta operator*(T factor, TimeDelta delta) {
  return delta * factor;
}

namespace time_internal {

// Scales a count to microseconds. A floating-point count is multiplied before its fraction is
// dropped, so Seconds(0.5) gives 500000 and not 0.
template <typename T>
constexpr TimeDelta FromUnits(T count, int64_t us_per_unit) {
  if constexpr (std::is_integral_v<T>) {
    return TimeDelta::FromInternalValue(
        SaturatedMul(static_cast<int64_t>(count), us_per_unit));
  } else {
    return TimeDelta::FromInternalValue(
        SaturatedFromDouble(static_cast<double>(count) * us_per_unit));
  }
}

}  // namespace time_internal

template <typename T>
requires std::is_arithmetic_v<T>
constexpr TimeDelta Microseconds(T n) {
  return time_internal::FromUnits(n, 1);
}
template <typename T>
requires std::is_arithmetic_v<T>
constexpr TimeDelta Milliseconds(T n) {
  return time_internal::FromUnits(n, 1000);
}
template <typename T>
requires std::is_arithmetic_v<T>
constexpr TimeDelta Seconds(T n) {
  return time_internal::FromUnits(n, 1000 * 1000);
}
template <typename T>
requires std::is_arithmetic_v<T>
constexpr TimeDelta Minutes(T n) {
  return time_internal::FromUnits(n, int64_t{60} * 1000 * 1000);
}
template <typename T>
requires std::is_arithmetic_v<T>
constexpr TimeDelta Hours(T n) {
  // The int64_t operand makes the product 64 bits wide; 3,600,000,000 does not fit a 32-bit int.
  return time_internal::FromUnits(n, int64_t{3600} * 1000 * 1000);
}
template <typename T>
requires std::is_arithmetic_v<T>
constexpr TimeDelta Days(T n) {
  return time_internal::FromUnits(n, int64_t{86400} * 1000 * 1000);
}

// Declared early because the function type below returns a TimeTicks; an incomplete type is enough
// for that.
class TimeTicks;
namespace subtle {
// Replaces the monotonic clock for the whole process (null restores it);
// used by mock-time test environments. Not for production code.
using TimeTicksNowFunction = TimeTicks (*)();
void SetTimeTicksNowOverride(TimeTicksNowFunction now);
}  // namespace subtle

// A point on the monotonic clock, for deadlines and intervals. Null (zero)
// means "no time set".
class TimeTicks {
 public:
  constexpr TimeTicks() = default;

  static TimeTicks Now();
  static constexpr TimeTicks Max() {
    return TimeTicks(time_internal::kInt64Max);
  }
  static constexpr TimeTicks FromInternalValue(int64_t us) {
    return TimeTicks(us);
  }

  constexpr bool is_null() const { return us_ == 0; }
  constexpr bool is_max() const { return us_ == time_internal::kInt64Max; }
  constexpr int64_t ToInternalValue() const { return us_; }
  constexpr TimeDelta since_origin() const {
    return TimeDelta::FromInternalValue(us_);
  }

  constexpr TimeTicks operator+(TimeDelta delta) const {
    return TimeTicks(time_internal::SaturatedAdd(us_, delta.InMicroseconds()));
  }
  constexpr TimeTicks operator-(TimeDelta delta) const {
    return TimeTicks(time_internal::SaturatedSub(us_, delta.InMicroseconds()));
  }
  // Saturates too: Max minus a finite point gives TimeDelta::Max().
  constexpr TimeDelta operator-(TimeTicks other) const {
    return TimeDelta::FromInternalValue(
        time_internal::SaturatedSub(us_, other.us_));
  }
  constexpr TimeTicks& operator+=(TimeDelta delta) {
    return *this = *this + delta;
  }
  constexpr TimeTicks& operator-=(TimeDelta delta) {
    return *this = *this - delta;
  }

  // A null value compares as the count 0 and so sorts before later ticks. Test is_null() first
  // where "not set" must not look like a deadline long past.
  constexpr auto operator<=>(const TimeTicks&) const = default;

 private:
  constexpr explicit TimeTicks(int64_t us) : us_(us) {}

  int64_t us_ = 0;
};

// Wall-clock time, kept as microseconds since 1601-01-01 UTC (the Windows
// epoch), so that Windows file times convert without loss. Null (zero) means
// "no time set". Arithmetic saturates.
class Time {
 public:
  // Microseconds between 1601-01-01 and 1970-01-01.
  static constexpr int64_t kTimeTToMicrosecondsOffset =
      int64_t{11644473600} * 1000 * 1000;

  constexpr Time() = default;

  static Time Now();
  // Not the null time: its count is the offset between 1601 and 1970.
  static constexpr Time UnixEpoch() { return Time(kTimeTToMicrosecondsOffset); }
  static constexpr Time Max() { return Time(time_internal::kInt64Max); }
  static constexpr Time Min() { return Time(time_internal::kInt64Min); }

  // A zero span gives the null time, because the Windows epoch itself has the count 0.
  static constexpr Time FromDeltaSinceWindowsEpoch(TimeDelta delta) {
    return Time(delta.InMicroseconds());
  }
  constexpr TimeDelta ToDeltaSinceWindowsEpoch() const {
    return TimeDelta::FromInternalValue(us_);
  }

  // Non-finite inputs map to `Max()`/`Min()`; NaN to the null time.
  static Time FromSecondsSinceUnixEpoch(double seconds);
  static Time FromMillisecondsSinceUnixEpoch(double milliseconds);
  // The null time gives 0, `Max()` and `Min()` give infinities.
  double InSecondsFSinceUnixEpoch() const;
  double InMillisecondsFSinceUnixEpoch() const;
  // Whole seconds since 1970; 0 gives UnixEpoch(), and counts too large for microseconds saturate.
  static Time FromTimeT(int64_t seconds);
  // Infinite times return the raw int64_t ends, which FromTimeT saturates back to Max() and Min().
  int64_t ToTimeT() const;

  constexpr bool is_null() const { return us_ == 0; }
  constexpr bool is_max() const { return us_ == time_internal::kInt64Max; }
  constexpr bool is_min() const { return us_ == time_internal::kInt64Min; }
  constexpr bool is_inf() const { return is_max() || is_min(); }

  constexpr Time operator+(TimeDelta delta) const {
    return Time(time_internal::SaturatedAdd(us_, delta.InMicroseconds()));
  }
  constexpr Time operator-(TimeDelta delta) const {
    return Time(time_internal::SaturatedSub(us_, delta.InMicroseconds()));
  }
  constexpr TimeDelta operator-(Time other) const {
    return TimeDelta::FromInternalValue(
        time_internal::SaturatedSub(us_, other.us_));
  }
  constexpr Time& operator+=(TimeDelta delta) { return *this = *this + delta; }
  constexpr Time& operator-=(TimeDelta delta) { return *this = *this - delta; }

  constexpr auto operator<=>(const Time&) const = default;

 private:
  constexpr explicit Time(int64_t us) : us_(us) {}

  int64_t us_ = 0;
};

// For test failure messages and logs.
std::ostream& operator<<(std::ostream& os, TimeDelta delta);
std::ostream& operator<<(std::ostream& os, TimeTicks ticks);
std::ostream& operator<<(std::ostream& os, Time time);

}  // namespace base

#endif  // PLATFORM_BASE_TIME_TIME_H_
