// A page's window events, timing and navigator through the real
// executable: the application under tests/apps runs the checks and says
// whether they held.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageWindowEventsAppTest, EventsTimingAndNavigatorBehaveAsInABrowser) {
  test::ExpectAppChecksPass("page_window_events");
}

}  // namespace
}  // namespace vireo
