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

// The test build's renderers offer content scripts every function, as a
// compromised renderer would: the browser ends the one that calls a
// function reserved to extension pages.
TEST(ExtensionsContentAppTest, AForgedCallEndsItsRenderer) {
  test::ChildOptions options;
  options.env["VIREO_TEST_FORGE_EXTENSION_CALLS"] = "1";
  test::ExpectAppChecksPass("extensions_content", options);
}

}  // namespace
}  // namespace vireo
