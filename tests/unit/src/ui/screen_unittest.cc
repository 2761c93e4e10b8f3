#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

// The script surface with the screen stand-in's controls: display objects,
// events in later tasks on every screen object, metric names, conversions,
// the window argument and a collected object's dropped event.
TEST(ScreenTest, MainScriptChecksPass) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(), "--js-flags=--expose-gc",
                      test::SourceDir() + "/tests/apps/screen"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err.find("failed:"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace vireo
