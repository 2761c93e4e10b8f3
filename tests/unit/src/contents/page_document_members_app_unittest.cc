// Document lists and facts, table and select operations and element
// attributes through the real executable, as everyday web code reads
// them (a data-table plugin inserting rows, a form script filling a
// select, ARIA attributes set by a component library).

#include <gtest/gtest.h>

#include <string>

#include "tests/support/child_process.h"

namespace vireo {
namespace {

TEST(PageDocumentMembersAppTest, ListsTablesSelectsAndAttributes) {
  test::ChildResult result =
      test::RunChild({test::VireoExecutable(),
                      test::SourceDir() + "/tests/apps/page_document_members"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out,
            "lists: 1 1 2 1 1 2 true\n"
            "facts: UTF-8 CSS1Compat text/html off T r\n"
            "table: 3 1 true 2 1 1 b 2\n"
            "table errors: IndexSizeError IndexSizeError ok 2\n"
            "select: 4 2 2 true select-one three 2\n"
            "select changed: 3 2 3 1\n"
            "select add error: threw TypeError\n"
            "attributes: note Note  false false inherit true\n"
            "set attributes: true true true false\n"
            "contentEditable error: threw SyntaxError\n")
      << result.err;
}

}  // namespace
}  // namespace vireo
