// Page web APIs through the real executable: the application under
// tests/apps/page_web_apis checks frames that scripts make, the layout
// observers, abort signals, subtle crypto, animations and the 2D canvas as
// pages use them.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageWebApisAppTest,
     ScriptFramesObserversSignalsCryptoAnimationsAndCanvas) {
  test::ExpectAppChecksPass("page_web_apis");
}

}  // namespace
}  // namespace vireo
