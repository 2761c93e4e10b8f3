// A Node-integrated page and worker through the real executable: an
// exception escaping a Node.js timer, tick or I/O callback is reported as
// the page's uncaught error (the window's error event, the console, the
// worker's error event) and the renderer goes on. Before, Node's async
// context was left behind and the renderer aborted.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(NodeCallbackErrorsAppTest, ThrowsInNodeCallbacksLeaveThePageRunning) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/node_callback_errors"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(
      result.out,
      "Uncaught TypeError: Cannot read properties of null (reading 'inTick')\n"
      "Uncaught TypeError: Cannot read properties of undefined (reading "
      "'inIo')\n"
      "Uncaught TypeError: Cannot read properties of undefined (reading "
      "'inTimer')\n"
      "worker: TypeError: Cannot read properties of undefined (reading "
      "'inWorker')\n"
      "alive function\n"
      "renderer gone: false\n"
      "page runs: 2\n"
      "reported: true\n")
      << result.err;
}

}  // namespace
}  // namespace vireo
