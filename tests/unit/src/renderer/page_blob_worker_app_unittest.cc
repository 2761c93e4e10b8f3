// A page's dedicated workers from object URLs, through the real executable:
// the page's own blob runs; a revoked URL fails to load; a URL naming
// another origin, and the page's URL used by a frame of another origin, do
// not start a worker.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(PageBlobWorkerAppTest, WorkersStartOnlyFromTheirOriginsObjectUrls) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/page_blob_worker"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out,
            "blob: 42\n"
            "revoked: error\n"
            "other origin: SecurityError\n"
            "other frame: SecurityError\n"
            "own in an opaque frame: own ran\n")
      << result.err;
}

}  // namespace
}  // namespace vireo
