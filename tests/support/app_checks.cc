/*
 * Turns the exit code and printed text of one child run into test expectations, none of which
 * stops the calling test.
 */
#include "tests/support/app_checks.h"

#include <gtest/gtest.h>

namespace vireo::test {

ChildResult ExpectAppChecksPass(const std::string& app, ChildOptions options) {
  // An empty optional removes the variable the child would otherwise inherit.
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  ChildResult result = RunChild(
      {VireoExecutable(), SourceDir() + "/tests/apps/" + app}, options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("all checks passed"), std::string::npos)
      << result.out << result.err;
  return result;
}

}  // namespace vireo::test
