/*
 * Runs three menu applications as child processes, each with a fresh user-data folder, and judges
 * them by exit code and printed lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

// Applications that check menus through their test controls and print one
// line per check.
TEST(MenuAppTest, ModuleChecksPass) {
  struct Case {
    const char* app;
    int checks;
  } const cases[] = {
      {"menu", 10},
      {"menu_popup", 8},
      {"menu_bar", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.app);
    const std::string dir = test::MakeTempDir();
    ASSERT_FALSE(dir.empty());
    test::ChildResult result = test::RunChild(
        {test::VireoExecutable(), test::SourceDir() + "/tests/apps/" + c.app,
         "--js-flags=--expose-gc", "--user-data-dir=" + dir + "/user-data"},
        test::ChildOptions());
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out.find("FAILED"), std::string::npos) << result.out;
    // The exact count catches an application that stops early yet exits with 0: "menu" must print
    // 10 lines. Adding a check to an application means raising its number in the table.
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), c.checks)
        << result.out << result.err;
  }
}

}  // namespace
}  // namespace vireo
