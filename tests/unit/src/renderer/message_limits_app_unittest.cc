// Messages at their limits between the main script and real renderers:
// tests/apps/message_limits prints how each send, clone and pending call
// ended.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

// Runs the message_limits application in a child process and compares its whole output with one
// expected text, so a missing, extra or reordered line fails the test just as a changed error
// does. The three error texts are defined once and reused for the page, main and frame senders,
// which must therefore fail in the same words.
TEST(MessageLimitsAppTest, LimitsFailLoudlyAndPendingCallsSettle) {
  // The byte count is 256 * 1024 * 1024 = 268435456, so the two figures in the message have to
  // change together.
  const std::string too_large =
      "RangeError: The message is larger than the limit of 268435456 bytes "
      "(256 MiB).\n";
  const std::string too_deep =
      "RangeError: An object is nested too deeply to be cloned.\n";
  const std::string getter = "TypeError: the getter refuses\n";
  const std::string expected =
      "page send " + too_large + "page sendSync " + too_large + "page invoke " +
      too_large + "page deep " + too_deep + "page getter " + getter +
      "main send " + too_large + "main frame send " + too_large + "main deep " +
      too_deep + "main getter " + getter + "main frame getter " + getter +
      "page heard still here\n"
      "run Error: The renderer process ended before the script finished\n"
      "snapshot Error: The renderer process ended before the heap snapshot "
      "was written\n"
      "gone killed\n"
      "browser refused: killed\n"
      "main send under the limit sent\n"
      "page refused: abnormal-exit 2\n";
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/message_limits"},
                     options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out, expected) << result.err;
}

}  // namespace
}  // namespace vireo
