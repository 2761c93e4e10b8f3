// A page's insertions through the real executable: a node put inside itself
// or its descendants (also across a shadow host), a document, or a child of
// a text node fails with a HierarchyRequestError instead of linking a cycle
// that hangs every later walk; custom element names are checked; document
// errors are the page's DOMExceptions.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(PageHierarchyAppTest, InsertionsNeverLinkACycle) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/page_hierarchy"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out,
            "appendChild: HierarchyRequestError true 3\n"
            "insertBefore: HierarchyRequestError true 3\n"
            "append: HierarchyRequestError true 3\n"
            "replaceChild: HierarchyRequestError true 3\n"
            "before: HierarchyRequestError true 3\n"
            "itself: HierarchyRequestError true 3\n"
            "a document: HierarchyRequestError true 3\n"
            "into text: HierarchyRequestError true 3\n"
            "through a shadow host: HierarchyRequestError true 3\n"
            "a move: true\n"
            "a navigation error: SecurityError true 18\n"
            "an element name without a hyphen: SyntaxError true 12\n"
            "a reserved element name: SyntaxError true 12\n"
            "a custom element name: undefined\n"
            "constants: 1 3 4 8 2 3 8 3 3\n"
            "svg names: linearGradient/linearGradient clipPath/clipPath "
            "foreignObject/foreignObject true true\n")
      << result.err;
}

}  // namespace
}  // namespace vireo
