// Streamed uploads through the real executable: the application under
// tests/apps posts ReadableStreams whose chunks a loopback server sees
// before the stream ends, and streams that fail.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageUploadsAppTest, StreamBodiesGoUpAsTheStreamGivesThem) {
  test::ExpectAppChecksPass("page_uploads");
}

}  // namespace
}  // namespace vireo
