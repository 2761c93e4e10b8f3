// Stock builds of libraries through the real executable: Alpine's x-for
// over a template, htmx swapping in a fetched fragment (it evaluates XPath
// at load) and CodeMirror measuring and editing its text.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageLibrariesAppTest, LibrariesOfTemplatesXPathAndTextGeometryRun) {
  test::ChildOptions options;
  // Made from the pinned packages at build time.
  options.env["VIREO_PAGE_FRAMEWORKS_DIR"] =
      test::BuildDir() + "/gen/tests/page_frameworks";
  test::ExpectAppChecksPass("page_libraries", options);
}

}  // namespace
}  // namespace vireo
