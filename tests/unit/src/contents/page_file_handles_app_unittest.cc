// File-system handles a page clones, posts to its frames and workers and
// keeps in indexedDB, over two runs of the real executable on one
// user-data directory (tests/apps/page_file_handles holds the checks).

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

// The second run reads back the handles the first kept, asks for access
// again and reads the files as they are then; another origin is handed the
// handles in both runs and can use none.
TEST(PageFileHandlesAppTest, HandlesCloneAndOutliveTheRunForTheirOriginOnly) {
  const std::string user_data = "--user-data-dir=" + test::MakeTempDir();
  const std::string folder = test::MakeTempDir();
  for (const char* run : {"store", "read"}) {
    test::ChildOptions options;
    options.env["HANDLES_RUN"] = run;
    options.env["HANDLES_FOLDER"] = folder;
    for (const char* name : {"http_proxy", "all_proxy", "HTTP_PROXY",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
      options.env[name] = std::nullopt;
    }
    test::ChildResult result =
        test::RunChild({test::VireoExecutable(), user_data,
                        test::SourceDir() + "/tests/apps/page_file_handles"},
                       options);
    EXPECT_FALSE(result.timed_out) << run;
    EXPECT_EQ(result.exit_code, 0) << run << result.out << result.err;
    EXPECT_EQ(result.out.find("FAILED"), std::string::npos)
        << run << result.out;
    EXPECT_NE(result.out.find("all checks passed"), std::string::npos)
        << run << result.out << result.err;
  }
}

}  // namespace
}  // namespace vireo
