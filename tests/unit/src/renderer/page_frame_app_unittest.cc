// The renderer frame module through the real executable: the application
// under tests/apps/page_frame checks its frame objects, zoom, inserted
// sheets in the page's pixels and script run in the page's main world from
// a page with Node and from context-isolated preloads.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageFrameAppTest, FrameObjectsZoomSheetsAndScriptRequests) {
  test::ExpectAppChecksPass("page_frame");
}

}  // namespace
}  // namespace vireo
