/*
 * Checks two pure conversions behind the download wrapper: an engine time to a number of seconds,
 * and a download state to its text. Neither test needs a browser, a session or a running download.
 */
#include "src/session/download_item_wrapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vireo {
namespace {

// The engine's times counted from 1601 become Unix seconds; the null,
// largest and smallest times are 0 and the infinities.
TEST(DownloadTimeToSecondsTest, MapsEngineTimes) {
  // Microseconds from 1601 to 1970, that is 11644473600 seconds. One microsecond after 1601
  // therefore gives 0.000001 - 11644473600 = -11644473599.999999.
  constexpr int64_t kUnixEpoch = 11644473600000000;
  struct Case {
    base::Time time;
    double seconds;
  } cases[] = {
      {base::Time(), 0},
      {base::Time::FromDeltaSinceWindowsEpoch(base::Microseconds(kUnixEpoch)),
       0},
      {base::Time::FromDeltaSinceWindowsEpoch(
           base::Microseconds(kUnixEpoch + 1500000)),
       1.5},
      {base::Time::FromDeltaSinceWindowsEpoch(base::Microseconds(1)),
       -11644473599.999999},
      {base::Time::Max(), std::numeric_limits<double>::infinity()},
      {base::Time::Min(), -std::numeric_limits<double>::infinity()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    // Compares within a few units in the last place, and still matches equal infinities.
    EXPECT_DOUBLE_EQ(DownloadTimeToSeconds(c.time), c.seconds);
  }
}

TEST(DownloadStateToTextTest, NamesEachState) {
  EXPECT_STREQ(DownloadStateToText(download::DownloadState::kInProgress),
               "progressing");
  EXPECT_STREQ(DownloadStateToText(download::DownloadState::kComplete),
               "completed");
  EXPECT_STREQ(DownloadStateToText(download::DownloadState::kCancelled),
               "cancelled");
  EXPECT_STREQ(DownloadStateToText(download::DownloadState::kInterrupted),
               "interrupted");
  // 9 is none of the four states above. The answer must be an empty string and not null, which
  // EXPECT_STREQ tells apart.
  EXPECT_STREQ(DownloadStateToText(static_cast<download::DownloadState>(9)),
               "");
}

}  // namespace
}  // namespace vireo
