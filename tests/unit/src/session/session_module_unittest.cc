#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

test::ChildResult RunSessionApp(const std::string& config_home,
                                const char* phase) {
  test::ChildOptions options;
  options.env["XDG_CONFIG_HOME"] = config_home;
  if (phase) {
    options.env["VIREO_SESSION_PHASE"] = phase;
  }
  return test::RunChild({test::VireoExecutable(), "--enable-logging=stderr",
                         test::SourceDir() + "/tests/apps/session"},
                        options);
}

size_t CountOccurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// Partitions, storage paths, the class, receivers, TLS settings and
// preload scripts, from a main script.
TEST(SessionModuleTest, MainScriptChecksPass) {
  test::ChildResult result = RunSessionApp(test::MakeTempDir(), nullptr);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // The one relative path that was allowed is logged once, as an error.
  EXPECT_EQ(CountOccurrences(result.err,
                             "Relative preload script path, "
                             "accepted: rel/allowed.js"),
            1u)
      << result.err;
  EXPECT_EQ(CountOccurrences(result.err, "rel/x.js"), 0u) << result.err;
}

// A second process on the same user data finds the first one's
// preferences and media salt.
TEST(SessionModuleTest, PersistentPreferencesOutliveTheProcess) {
  const std::string config_home = test::MakeTempDir();
  for (const char* phase : {"write", "read"}) {
    SCOPED_TRACE(phase);
    test::ChildResult result = RunSessionApp(config_home, phase);
    EXPECT_FALSE(result.timed_out);
    ASSERT_EQ(result.exit_code, 0) << result.err;
  }
}

}  // namespace
}  // namespace vireo
