// A page-opened window's initial empty document, through the real
// executable: the runtime waits for the window's real document, and an
// about:blank window keeps its opener's origin.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(InitialDocumentAppTest, OpenedWindowsStartOnTheirOpenersOrigin) {
  test::ExpectAppChecksPass("initial_document");
}

}  // namespace
}  // namespace vireo
