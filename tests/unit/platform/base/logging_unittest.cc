/*
 * Captures log lines through a replaceable sink and checks filtering, lazy evaluation, file output
 * and failed checks. The sink, the levels and the destination are process-wide, so the fixture
 * puts them back after each test. Death tests cover the checks because a failing one ends the
 * process.
 */
#include "platform/base/logging.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/check.h"

namespace logging {
namespace {

class LoggingTest : public testing::Test {
 protected:
  void SetUp() override {
    // The sink captures this, so it must be removed before the fixture dies. Lines are stored as
    // severity, colon and message.
    previous_ = SetLogSink([this](LogSeverity severity, const std::string& m) {
      lines_.push_back(std::string(SeverityName(severity)) + ":" + m);
    });
  }
  void TearDown() override {
    SetLogSink(previous_);
    SetMinLogLevel(LOGGING_INFO);
    SetVlogLevel(0);
  }

  std::vector<std::string> lines_;
  // The sink that was installed before the test, put back in TearDown.
  LogSink previous_;
};

TEST_F(LoggingTest, SinkSeesLinesAtOrAboveMinimumLevel) {
  SetMinLogLevel(LOGGING_WARNING);
  LOG(INFO) << "dropped";
  LOG(WARNING) << "kept " << 1;
  LOG(ERROR) << "kept " << 2;
  EXPECT_EQ(lines_,
            (std::vector<std::string>{"WARNING:kept 1", "ERROR:kept 2"}));
}

TEST_F(LoggingTest, DisabledStatementDoesNotEvaluateItsStream) {
  SetMinLogLevel(LOGGING_ERROR);
  int evaluated = 0;
  LOG(INFO) << ++evaluated;
  VLOG(1) << ++evaluated;
  EXPECT_EQ(evaluated, 0);
  // Verbose lines have their own level: this one appears although the minimum is still ERROR.
  SetVlogLevel(1);
  VLOG(1) << "verbose";
  EXPECT_EQ(lines_, (std::vector<std::string>{"VERBOSE:verbose"}));
}

TEST_F(LoggingTest, FileDestinationReceivesLines) {
  std::string path = testing::TempDir() + "/logging_unittest.log";
  LoggingSettings settings;
  settings.logging_dest = LOG_TO_FILE;
  settings.log_file_path = path;
  settings.delete_old = DELETE_OLD_LOG_FILE;
  ASSERT_TRUE(InitLogging(settings));
  LOG(ERROR) << "into the file";
  // The log must be closed before it is read, so that nothing stays buffered.
  CloseLogFile();
  FILE* file = fopen(path.c_str(), "r");
  ASSERT_NE(file, nullptr);
  char buffer[256] = {};
  size_t n = fread(buffer, 1, sizeof(buffer) - 1, file);
  fclose(file);
  EXPECT_NE(std::string(buffer, n).find("into the file"), std::string::npos);
  settings.log_file_path = testing::TempDir() + "/no/such/dir/x.log";
  EXPECT_FALSE(InitLogging(settings));
  // Returns to the default settings, so later tests don't log to this file.
  InitLogging(LoggingSettings());
}

TEST(CheckDeathTest, FailedCheckStopsWithItsMessage) {
  // The expected text is a regular expression, which is why the plus sign is escaped.
  EXPECT_DEATH(CHECK(1 + 1 == 3) << "arithmetic", "1 \\+ 1 == 3.*arithmetic");
  EXPECT_DEATH(CHECK_EQ(2, 3), "2 == 3");
  EXPECT_DEATH(NOTREACHED(), "NOTREACHED");
}

TEST(CheckDeathTest, PassingCheckEvaluatesConditionOnce) {
  int calls = 0;
  CHECK(++calls == 1) << "never shown";
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace logging
