// A session's compression dictionaries through the real executable, against the
// app's own loopback server; names come from the host rules and the proxy
// variables are cleared.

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

TEST(SessionDictionariesAppTest, DictionariesAreKeptOfferedDecodedAndCleared) {
  test::ChildOptions options = LoopbackOnly();
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(), "--host-rules=MAP a.test 127.0.0.1",
       "--user-data-dir=" + test::MakeTempDir(),
       test::SourceDir() + "/tests/apps/session_dictionaries"},
      options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("all checks passed"), std::string::npos)
      << result.out << result.err;
}

// A persistent session's dictionaries are saved under its storage path and
// used by the next run on the same user-data directory; one kept in memory
// saves none.
TEST(SessionDictionariesAppTest, SavedDictionariesServeTheNextRun) {
  const std::string user_data = "--user-data-dir=" + test::MakeTempDir();
  for (const char* run : {"store", "read"}) {
    test::ChildOptions options = LoopbackOnly();
    options.env["DICTIONARY_RUN"] = run;
    test::ChildResult result = test::RunChild(
        {test::VireoExecutable(), "--host-rules=MAP a.test 127.0.0.1",
         user_data, test::SourceDir() + "/tests/apps/dictionary_runs"},
        options);
    EXPECT_FALSE(result.timed_out) << run;
    EXPECT_EQ(result.exit_code, 0) << run << result.out << result.err;
    EXPECT_NE(result.out.find("all checks passed"), std::string::npos)
        << run << result.out << result.err;
  }
}

}  // namespace
}  // namespace vireo
