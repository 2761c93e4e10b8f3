// A page's text and data globals through the real executable: the
// application under tests/apps checks URL (with a table of the URL
// standard's cases), text coding, base64, crypto, Blob, FileReader,
// FormData and fetch bodies against a loopback server, object URLs kept to
// their origin, and Node's own classes where a world has Node.js.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageDataAppTest, PagesAndPreloadsGetTheirTextAndDataGlobals) {
  test::ExpectAppChecksPass("page_data");
}

}  // namespace
}  // namespace vireo
