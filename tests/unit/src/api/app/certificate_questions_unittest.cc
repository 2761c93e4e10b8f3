#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

// Script checks of the application object's certificate events: asked by
// test controls through the browser client, and by pages over https from
// loopback servers the script starts (with no proxy from the environment).
TEST(CertificateQuestionsTest, ScriptChecksPass) {
  test::ChildOptions options;
  for (const char* name : {"http_proxy", "https_proxy", "all_proxy",
                           "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"}) {
    options.env[name] = std::nullopt;
  }
  for (const char* app : {"certificate_questions", "certificate_pages"}) {
    SCOPED_TRACE(app);
    test::ChildResult result = test::RunChild(
        {test::VireoExecutable(), test::SourceDir() + "/tests/apps/" + app},
        options);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err.find("failed:"), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace vireo
