// Editing and tree-querying members through the real executable: the
// application under tests/apps/page_editing checks template contents,
// range geometry, the caret under a point, scrolling into view, XPath,
// node filters, serialisation, adopted sheets and the editing commands.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageEditingAppTest, EditingMembersBehaveAsWebCodeExpects) {
  test::ExpectAppChecksPass("page_editing");
}

}  // namespace
}  // namespace vireo
