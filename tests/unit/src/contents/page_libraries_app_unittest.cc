// Stock builds of libraries through the real executable: Alpine's x-for
// over a template, htmx swapping in a fetched fragment (it evaluates XPath
// at load), CodeMirror measuring and editing its text, and application
// patterns driven by the browser's input: history and hash routing with
// stores, a validated form with a portal, a positioned dropdown and
// tooltip, a dragged sortable list, a rich-text editor and dates.

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PageLibrariesAppTest, LibrariesOfTemplatesXPathAndTextGeometryRun) {
  test::ChildOptions options;
  // Nineteen libraries' pages, one after another.
  options.timeout = std::chrono::seconds(90);
  // Made from the pinned packages at build time.
  options.env["VIREO_PAGE_FRAMEWORKS_DIR"] =
      test::BuildDir() + "/gen/tests/page_frameworks";
  test::ExpectAppChecksPass("page_libraries", options);
}

}  // namespace
}  // namespace vireo
