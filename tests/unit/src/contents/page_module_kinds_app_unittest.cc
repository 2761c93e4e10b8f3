// Import maps, JSON and CSS modules and module workers of a page through
// the real executable (tests/apps/page_module_kinds).

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageModuleKindsAppTest, ImportMapsModuleTypesAndModuleWorkers) {
  test::ExpectAppChecksPass("page_module_kinds");
}

}  // namespace
}  // namespace vireo
