// What pages report to the main script, through the real executable: the
// application under tests/apps checks console messages of pages, workers
// and preloads, titles set by script and the simple dialogs; with logging
// on, the console messages reach the process log too.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageReportsAppTest, ConsoleTitlesAndDialogsReachTheMainScriptAndLog) {
  test::ChildOptions options;
  options.env["VIREO_ENABLE_LOGGING"] = "stderr";
  test::ChildResult result = test::ExpectAppChecksPass("page_reports", options);
  // The log has each message with its line and source; verbose ones only
  // with verbose logging.
  EXPECT_NE(result.err.find("CONSOLE(2)] \"preload says 7\", source: "),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("\"Uncaught Error: worker failed\", source: "),
            std::string::npos)
      << result.err;
  EXPECT_EQ(result.err.find("Map(1)"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace vireo
