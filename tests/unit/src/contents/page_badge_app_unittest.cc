// The application badge as pages set it, through the real executable.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageBadgeAppTest, PagesSetAndClearTheApplicationsBadge) {
  test::ExpectAppChecksPass("page_badge");
}

}  // namespace
}  // namespace vireo
