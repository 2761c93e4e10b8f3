// The service workers of sessions through the real executable: workers run
// in renderer children, and what the session's objects report of them.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

test::ChildOptions Options(const std::string& run) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  options.env["XDG_CONFIG_HOME"] = test::MakeTempDir();
  if (!run.empty()) {
    options.env["SW_RUN"] = run;
  }
  return options;
}

void ExpectPassed(const test::ChildResult& result, const std::string& run) {
  EXPECT_FALSE(result.timed_out) << run;
  EXPECT_EQ(result.exit_code, 0) << run << result.out << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("all checks passed"), std::string::npos)
      << run << result.out << result.err;
}

TEST(ServiceWorkersAppTest, SessionsSeeStartStopAndMessageTheirWorkers) {
  ExpectPassed(
      test::RunChild(
          {test::VireoExecutable(), "--user-data-dir=" + test::MakeTempDir(),
           test::SourceDir() + "/tests/apps/service_workers"},
          Options("")),
      "main");
}

// A persistent session's registration starts in the next launch without a
// page; an in-memory one's, and one cleared with the session's storage,
// are gone.
TEST(ServiceWorkersAppTest, PersistentRegistrationsOutliveTheRun) {
  const std::string user_data = "--user-data-dir=" + test::MakeTempDir();
  for (const char* run : {"first", "second"}) {
    ExpectPassed(
        test::RunChild({test::VireoExecutable(), user_data,
                        test::SourceDir() + "/tests/apps/service_workers"},
                       Options(run)),
        run);
  }
}

}  // namespace
}  // namespace vireo
