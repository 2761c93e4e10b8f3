// An iframe's sandbox for frames with a source, through the real
// executable: each flag refused and allowed, the opaque origin's storage,
// requests and reach, the flags passed to nested frames and popups, a
// later attribute applying at the next navigation, a policy header's
// sandbox.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(IframeSandboxAppTest, SandboxedFramesGetOnlyTheirFlags) {
  test::ExpectAppChecksPass("iframe_sandbox");
}

}  // namespace
}  // namespace vireo
