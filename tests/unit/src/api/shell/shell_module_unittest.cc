#include <gtest/gtest.h>

#include "platform/win/windows_path.h"
#include "tests/support/child_process.h"

namespace vireo {
namespace {

// The script surface, through the executable, over the shell stand-in with
// drive C: mapped to a fresh folder: what each function hands to the shell,
// where it runs, and its answers.
TEST(ShellModuleTest, MainScriptChecksPass) {
  test::ChildOptions options;
  options.env[win::kDriveMapVariable] = "C=" + test::MakeTempDir();
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(), "--enable-logging=stderr",
                      test::SourceDir() + "/tests/apps/shell"},
                     options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // A folder window that does not open is only logged, naming the item.
  EXPECT_NE(result.err.find("Could not show the item in its folder: "
                            "C:\\docs\\a.txt: Unspecified error (0x80004005)"),
            std::string::npos)
      << result.err;
}

}  // namespace
}  // namespace vireo
