// A page's debugger through the real executable: V8's inspector in the
// page's renderer answers evaluation, breakpoints, pauses, heap snapshots
// and profiles; the debugger's refusals and detaching hold.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(DebuggerAppTest, InspectsAPageInItsRenderer) {
  test::ExpectAppChecksPass("debugger");
}

}  // namespace
}  // namespace vireo
