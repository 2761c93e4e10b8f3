// A page's fetches through the real executable: URLs written with raw
// spaces reach the server as URLs are parsed.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(PageFetchAppTest, RawSpacesInFetchedUrlsArePercentEncoded) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  // The loopback server is reached straight.
  for (const char* proxy : {"http_proxy", "https_proxy", "all_proxy",
                            "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"}) {
    options.env[proxy] = std::nullopt;
  }
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/page_fetch_urls"},
                     options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out,
            "200 /a%20b.txt\n200 /c%20d/e.txt?f%20g\n200 /%22q%22%3Cr%3E\n");
}

}  // namespace
}  // namespace vireo
