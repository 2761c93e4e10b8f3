// When a page's load event comes, through the real executable: the
// application under tests/apps waits for iframes in the page's renderer
// and in another, lets a removed, refused, failed or crashed child go,
// and shows an iframe's src again once its srcdoc is removed.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageLoadingAppTest, LoadWaitsForFramesAndSrcdocRemovalShowsSrc) {
  test::ExpectAppChecksPass("page_loading");
}

}  // namespace
}  // namespace vireo
