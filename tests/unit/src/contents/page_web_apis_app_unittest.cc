// Web APIs a page's scripts expect, through the real executable: the
// language's newer built-ins in page, preload and worker worlds but not
// in the main script's, and the interfaces web code reaches for.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageWebApisAppTest, BuiltInsAndInterfacesAreThereAsInABrowser) {
  test::ExpectAppChecksPass("page_web_apis");
}

}  // namespace
}  // namespace vireo
