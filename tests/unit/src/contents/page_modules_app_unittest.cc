// A page's ES modules through the real executable: the application under
// tests/apps imports from classic scripts, modules and preloads.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageModulesAppTest, PagesImportThroughTheirLoaderAndPreloadsThroughNode) {
  test::ExpectAppChecksPass("page_modules");
}

}  // namespace
}  // namespace vireo
