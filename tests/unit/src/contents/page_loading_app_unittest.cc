// When a page's load event comes, through the real executable: the
// application under tests/apps waits for iframes in the page's renderer
// and in another, lets a removed, refused, failed or crashed child go,
// shows an iframe's src again once its srcdoc is removed, gives
// document.referrer, lastModified and processing instructions, and carries
// BroadcastChannel messages inside a renderer and between renderers.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageLoadingAppTest, LoadTimingDocumentFactsAndBroadcastsAreTheBrowsers) {
  test::ExpectAppChecksPass("page_loading");
}

}  // namespace
}  // namespace vireo
