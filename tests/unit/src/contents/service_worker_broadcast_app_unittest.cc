// BroadcastChannel in service workers through the real executable: a
// worker hears its origin's pages in every renderer and they hear it.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(ServiceWorkerBroadcastAppTest, WorkersAndPagesOfAnOriginHearEachOther) {
  test::ExpectAppChecksPass("service_worker_broadcast");
}

}  // namespace
}  // namespace vireo
