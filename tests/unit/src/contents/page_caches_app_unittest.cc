// The pages' request caches through the real executable, against the
// app's own loopback server: the Cache API as web code uses it, kept per
// session and origin, cleared with the session's cache storage, and kept
// across runs for a persistent session only.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(PageCachesAppTest, CachesKeepResponsesPerSessionAndOriginAcrossRuns) {
  const std::string user_data = "--user-data-dir=" + test::MakeTempDir();
  for (const char* run : {"store", "read"}) {
    test::ChildOptions options;
    options.env["VIREO_NODE_MODE"] = std::nullopt;
    options.env["CACHE_RUN"] = run;
    test::ChildResult result =
        test::RunChild({test::VireoExecutable(), user_data,
                        test::SourceDir() + "/tests/apps/page_caches"},
                       options);
    EXPECT_FALSE(result.timed_out) << run;
    EXPECT_EQ(result.exit_code, 0) << run << result.out << result.err;
    EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("all checks passed"), std::string::npos)
        << run << result.out << result.err;
  }
}

}  // namespace
}  // namespace vireo
