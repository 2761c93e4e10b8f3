// A session's cookies through the real executable, against the app's own
// loopback server: other names come from the host rules and the proxy
// variables are cleared, so nothing leaves the machine.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

test::ChildOptions LoopbackOnly() {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  options.env["XDG_CONFIG_HOME"] = test::MakeTempDir();
  for (const char* name :
       {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY",
        "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY"}) {
    options.env[name] = std::nullopt;
  }
  return options;
}

constexpr char kHostRules[] =
    "--host-rules=MAP a.test 127.0.0.1, MAP sub.a.test 127.0.0.1, "
    "MAP b.test 127.0.0.1";

TEST(CookiesAppTest, CookiesGoBetweenTheStoreThePagesAndTheScript) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(), kHostRules,
                      "--user-data-dir=" + test::MakeTempDir(),
                      test::SourceDir() + "/tests/apps/cookies"},
                     LoopbackOnly());
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("all checks passed"), std::string::npos)
      << result.out << result.err;
}

// Persistent cookies of persistent partitions come back in a second run on
// the same user-data directory, also when the first quit right after
// storing them; session and expired ones do not, nor a partition kept in
// memory.
TEST(CookiesAppTest, PersistentCookiesOutliveTheRun) {
  const std::string user_data = "--user-data-dir=" + test::MakeTempDir();
  for (const char* run : {"store", "read"}) {
    test::ChildOptions options = LoopbackOnly();
    options.env["COOKIE_RUN"] = run;
    test::ChildResult result =
        test::RunChild({test::VireoExecutable(), user_data,
                        test::SourceDir() + "/tests/apps/cookie_runs"},
                       options);
    EXPECT_FALSE(result.timed_out) << run;
    EXPECT_EQ(result.exit_code, 0) << run << result.out << result.err;
    EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  }
}

}  // namespace
}  // namespace vireo
