// Extension scripts and style sheets injected into a page's frames through
// the real executable: the application under tests/apps loads extensions
// whose background pages call the injection functions.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(ExtensionsInjectAppTest, ScriptsAndSheetsReachTheFramesAsked) {
  test::ExpectAppChecksPass("extensions_inject");
}

}  // namespace
}  // namespace vireo
