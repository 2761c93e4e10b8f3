/*
 * Checks the static conversions of CookiesWrapper between what script sees and the network stack's
 * types: times in both directions, and change causes, same-site values and failed inclusion
 * statuses into text. No session or cookie store is needed. The time cases concentrate on the ends
 * of the range, where overflow must saturate.
 */
#include "src/session/cookies_wrapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/base/time/time.h"

namespace vireo {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Microseconds from base::Time's zero point in 1601 to the Unix epoch, from which script counts
// its seconds.
constexpr int64_t kEpoch = base::Time::kTimeTToMicrosecondsOffset;

int64_t Micros(base::Time time) {
  return time.ToDeltaSinceWindowsEpoch().InMicroseconds();
}

// NaN becomes the null time. 9.22e12 seconds still fits in 64 bits as microseconds, but adding
// kEpoch passes the maximum, so it saturates. -1e300 saturates first and then has the epoch added,
// unlike minus infinity, which maps to the minimum itself.
TEST(CookiesWrapperTest, ScriptSecondsBecomeEngineTimes) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  struct {
    double seconds;
    int64_t micros;
  } cases[] = {
      {0, kEpoch},  // The epoch itself, not the null time.
      {std::nan(""), 0},
      {1.5, kEpoch + 1500000},
      {-1, kEpoch - 1000000},
      {1e300, kMax},
      {-1e300, kMin + kEpoch},
      // Past the largest time once the epoch is added.
      {9.22e12, kMax},
      {kInfinity, kMax},
      {-kInfinity, kMin},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Micros(CookiesWrapper::ScriptSecondsToTime(c.seconds)), c.micros)
        << c.seconds;
  }
}

TEST(CookiesWrapperTest, EngineTimesBecomeScriptSeconds) {
  EXPECT_EQ(CookiesWrapper::TimeToScriptSeconds(base::Time::Max()), kInfinity);
  EXPECT_EQ(CookiesWrapper::TimeToScriptSeconds(base::Time::Min()), -kInfinity);
  EXPECT_EQ(CookiesWrapper::TimeToScriptSeconds(base::Time::UnixEpoch()), 0);
  // 1234.25 is exact in binary and a whole number of microseconds, so the round trip can be
  // compared without a tolerance.
  EXPECT_EQ(CookiesWrapper::TimeToScriptSeconds(
                CookiesWrapper::ScriptSecondsToTime(1234.25)),
            1234.25);
}

// Values cast from outside the listed names check the fallbacks: "explicit" for a cause, "unknown"
// for a same-site value.
TEST(CookiesWrapperTest, CausesAndFailureTexts) {
  using Cause = net::CookieChangeCause;
  struct {
    Cause cause;
    const char* text;
  } causes[] = {
      {Cause::INSERTED, "inserted"},
      {Cause::EXPLICIT, "explicit"},
      {Cause::UNKNOWN_DELETION, "explicit"},
      {Cause::OVERWRITE, "overwrite"},
      {Cause::EXPIRED, "expired"},
      {Cause::EVICTED, "evicted"},
      {Cause::EXPIRED_OVERWRITE, "expired-overwrite"},
      {static_cast<Cause>(9), "explicit"},
  };
  for (const auto& c : causes) {
    EXPECT_STREQ(CookiesWrapper::ChangeCauseToText(c.cause), c.text);
  }
  EXPECT_STREQ(CookiesWrapper::SameSiteToText(net::CookieSameSite::UNSPECIFIED),
               "unspecified");
  EXPECT_STREQ(
      CookiesWrapper::SameSiteToText(static_cast<net::CookieSameSite>(7)),
      "unknown");
  net::CookieInclusionStatus status(
      net::CookieInclusionStatus::EXCLUDE_HTTP_ONLY);
  // A second reason shows that the sentences come first, one for each reason, followed by the
  // reasons' names.
  status.AddExclusionReason(net::CookieInclusionStatus::EXCLUDE_INVALID_DOMAIN);
  EXPECT_EQ(CookiesWrapper::DescribeInclusionFailure(status),
            "Failed to set cookie - The cookie is httpOnly. The domain is not "
            "valid for the URL. EXCLUDE_HTTP_ONLY, EXCLUDE_INVALID_DOMAIN");
}

}  // namespace
}  // namespace vireo
