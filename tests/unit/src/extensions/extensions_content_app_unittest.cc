// Extension scripts through the real executable: the application under
// tests/apps loads extensions with content scripts and background pages,
// and checks the worlds they run in and the calls they make.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(ExtensionsContentAppTest, ContentScriptsAndExtensionCallsRun) {
  test::ExpectAppChecksPass("extensions_content");
}

}  // namespace
}  // namespace vireo
