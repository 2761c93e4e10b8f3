/*
 * Runs the crash handler's entry point in the test's own process and checks its exit code, the
 * directory it creates and the line it journals. RunHandler supplies the command line for both
 * tests.
 */
#include "platform/crashpad/crash_handler_main.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/command_line.h"
#include "platform/base/files/file_path.h"
#include "platform/base/files/file_util.h"
#include "platform/base/files/scoped_temp_dir.h"
#include "platform/base/platform_journal.h"
#include "platform/crashpad/crash_switches.h"

namespace crash_reporter {
namespace {

// The path goes in twice, as a switch on the command line and as an argument of its own; the
// journal line shows the switches.
int RunHandler(const base::FilePath& database) {
  base::CommandLine command_line(base::CommandLine::StringVector{
      "vireo", std::string("--type=") + kCrashHandlerProcessType,
      std::string("--") + kCrashDatabasePathSwitch + "=" + database.value()});
  return RunAsCrashHandler(command_line, database, "type",
                           kCrashDatabasePathSwitch);
}

TEST(RunAsCrashHandlerTest, CreatesDatabaseDirectoryAndJournalsCall) {
  base::ScopedTempDir temp;
  ASSERT_TRUE(temp.CreateUniqueTempDir());
  // Neither level exists yet, so the handler has to create the parent as well.
  base::FilePath database = temp.GetPath().Append("reports").Append("db");
  base::PlatformJournal::ClearForTesting();

  EXPECT_EQ(RunHandler(database), 0);
  EXPECT_TRUE(base::DirectoryExists(database));
  EXPECT_EQ(base::PlatformJournal::EntriesForTesting(),
            std::vector<std::string>{
                "crash_reporter.RunAsCrashHandler(--type=crash-handler, "
                "--crash-db-path=" +
                database.value() + ")"});
  // An existing directory is fine.
  EXPECT_EQ(RunHandler(database), 0);
}

TEST(RunAsCrashHandlerTest, FailsWhenDatabaseCannotBeCreated) {
  base::ScopedTempDir temp;
  ASSERT_TRUE(temp.CreateUniqueTempDir());
  base::FilePath file = temp.GetPath().Append("file");
  ASSERT_TRUE(base::WriteFile(file, "x"));
  // A regular file stands where the parent directory should be, so creation fails and the code is
  // 1.
  EXPECT_EQ(RunHandler(file.Append("db")), 1);
  // An empty path counts as success, not as a failed creation.
  EXPECT_EQ(RunHandler(base::FilePath()), 0);
}

}  // namespace
}  // namespace crash_reporter
