// Form controls through the real executable: the application under
// tests/apps checks a form's elements and named controls, submission with
// its submitter, reset, constraint validation, number and date values, the
// selection typed keys edit, dialogs, popovers, inertness, custom
// elements' internals and checkVisibility, in the page's world and in its
// preload's isolated world.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageFormsAppTest, FormControlsDialogsAndPopoversBehaveAsInABrowser) {
  test::ExpectAppChecksPass("page_forms");
}

}  // namespace
}  // namespace vireo
