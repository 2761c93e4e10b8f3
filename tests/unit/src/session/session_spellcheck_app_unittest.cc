// A session's spell-checker settings, custom words and dictionary events
// through the real executable; dictionaries download from the app's own
// loopback server into a fresh user-data directory.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(SessionSpellcheckAppTest, LanguagesWordsAndDictionaries) {
  test::ChildOptions options;
  options.env["VIREO_NODE_MODE"] = std::nullopt;
  options.env["XDG_CONFIG_HOME"] = test::MakeTempDir();
  for (const char* name :
       {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY",
        "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY"}) {
    options.env[name] = std::nullopt;
  }
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(), "--user-data-dir=" + test::MakeTempDir(),
       test::SourceDir() + "/tests/apps/session_spellcheck"},
      options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("all checks passed"), std::string::npos)
      << result.out << result.err;
}

}  // namespace
}  // namespace vireo
