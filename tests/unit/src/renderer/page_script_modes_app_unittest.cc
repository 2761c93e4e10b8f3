// Execution modes of isolated-world runs through the real executable: the
// application under tests/apps/page_script_modes starts runs in each mode
// from a preload while its document loads.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageScriptModesAppTest, EachModeRunsAndSettles) {
  test::ExpectAppChecksPass("page_script_modes");
}

}  // namespace
}  // namespace vireo
