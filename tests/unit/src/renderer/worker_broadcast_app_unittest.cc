// BroadcastChannel in dedicated workers, in real renderers: between a
// page and its workers, across renderers, and kept to the sender's origin
// and session (tests/apps/worker_broadcast holds the table of cases).

#include <gtest/gtest.h>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(WorkerBroadcastAppTest, WorkersChannelsReachTheirOriginsChannels) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/worker_broadcast"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace vireo
