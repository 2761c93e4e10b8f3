#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

// Controlled printers with and without options, failures that resolve with
// what was left (each with its one info line), and the machine's answer.
TEST(PrintersTest, MainScriptChecksPass) {
  test::ChildOptions options;
  options.env["VIREO_ENABLE_LOGGING"] = "1";
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(), test::SourceDir() + "/tests/apps/printing"},
      options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err.find("failed:"), std::string::npos) << result.err;
  // Two controlled failures, and the machine's own when it has no print
  // system to ask.
  const size_t lines = CountOf(result.err, "] Failed to enumerate printers\n");
  EXPECT_TRUE(lines == 2 || lines == 3) << result.err;
}

}  // namespace
}  // namespace vireo
