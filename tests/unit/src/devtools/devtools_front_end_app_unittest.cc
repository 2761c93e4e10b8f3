// A page's developer tools through the real executable: the application
// under tests/apps opens, closes and toggles them, docked and in a window
// of their own, and drives the front end's console in the inspected page.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(DevToolsFrontEndAppTest, OpensClosesAndEvaluatesInThePage) {
  test::ChildOptions options;
  // The shell stand-in's drive C, for the front end's show-in-folder.
  options.env["VIREO_WINDOWS_DRIVES"] = "C=" + test::MakeTempDir();
  test::ExpectAppChecksPass("devtools_front_end", options);
}

}  // namespace
}  // namespace vireo
