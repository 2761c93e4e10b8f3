#include <gtest/gtest.h>

#include <string>

#include "src/win/win_names.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

size_t CountOf(const std::string& text, std::string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

// Lock and unlock of this session on two monitors, other sessions and
// codes ignored, and an error line per window of the monitors when the
// process's session is unknown.
TEST(SessionLockTest, MainScriptChecksPass) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(), "--enable-logging=stderr",
                      test::SourceDir() + "/tests/apps/session_lock"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err.find("failed:"), std::string::npos) << result.err;
  EXPECT_EQ(2u, CountOf(result.err, win_names::kSessionUnknown)) << result.err;
}

}  // namespace
}  // namespace vireo
