// A page's life through the real executable: the application under
// tests/apps follows its page's visibility through the window's states,
// has its own loads ask the page's beforeunload, and closes windows whose
// pages must hear pagehide and unload without keeping their renderers.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageLifecycleAppTest, VisibilityBeforeUnloadAndUnloadOnClose) {
  test::ExpectAppChecksPass("page_lifecycle");
}

}  // namespace
}  // namespace vireo
