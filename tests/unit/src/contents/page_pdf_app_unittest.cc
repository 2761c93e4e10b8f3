// PDF output through the real executable: the application under tests/apps
// prints laid-out pages and reads the documents back with poppler's tools.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PagePdfAppTest, PrintsPagesIntoDocumentsAnyReaderOpens) {
  test::ExpectAppChecksPass("page_pdf");
}

}  // namespace
}  // namespace vireo
