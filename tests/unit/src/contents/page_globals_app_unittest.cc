// Standard page globals through the real executable: the application under
// tests/apps checks the named element constructors, CSS.supports and
// CSS.escape, reportError, PerformanceObserver, document.scrollingElement,
// document.adoptNode, document.fonts and navigator.sendBeacon.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageGlobalsAppTest, StandardGlobalsBehaveAsWebCodeExpects) {
  test::ExpectAppChecksPass("page_globals");
}

}  // namespace
}  // namespace vireo
