// IndexedDB in a dedicated worker, in a real renderer: the page's store
// both ways, version changes between page and worker, and none for an
// opaque worker (tests/apps/worker_indexed_db holds the table of cases).

#include <gtest/gtest.h>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(WorkerIndexedDBAppTest, WorkersShareTheirPagesDatabases) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/worker_indexed_db"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace vireo
