#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

// Message boxes, the error box and the file dialogs from a main script,
// over the stand-ins' queued answers.
TEST(DialogModuleTest, MainScriptChecksPass) {
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(), test::SourceDir() + "/tests/apps/dialog"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err.find("FAILED"), std::string::npos) << result.err;
}

// Dialogs open at a quit end with the process, which exits cleanly.
TEST(DialogModuleTest, QuitWithDialogsOpenExitsAtOnce) {
  test::ChildResult result = test::RunChild(
      {test::VireoExecutable(), test::SourceDir() + "/tests/apps/dialog_quit"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
}

// With no test control holding them, nothing can answer a dialog: each
// answers at once as a cancelled one, and the error box goes to stderr.
TEST(DialogModuleTest, DialogsNobodyCanAnswerAnswerCancelled) {
  test::ChildOptions options;
  options.timeout = std::chrono::seconds(15);
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/dialog_unanswered"},
                     options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err.find("FAILED"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("Title\nText\nOnly text\n"), std::string::npos)
      << result.err;
}

// A quit signal while the main script waits in a blocking dialog ends the
// dialog as cancelled, then takes the quit road.
TEST(DialogModuleTest, QuitSignalEndsABlockingDialogThenQuits) {
  struct Case {
    const char* dialog;
    const char* answer;
  } cases[] = {
      {"box", "1"},
      {"open", "undefined"},
      {"save", "undefined"},
      {"error", "undefined"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    test::ChildOptions options;
    options.timeout = std::chrono::seconds(15);
    test::ChildResult result = test::RunChild(
        {test::VireoExecutable(),
         test::SourceDir() + "/tests/apps/dialog_signal", c.dialog},
        options);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 143) << result.err;
    EXPECT_EQ(result.out, std::string("answer:") + c.answer +
                              " before-quit will-quit quit:143 exit:143\n");
  }
}

}  // namespace
}  // namespace vireo
