// Printing to printers through the real executable: the application under
// tests/apps prints pages with the print backend's job control and checks
// each job's printer, options and document, the print dialog's answers and
// the failures.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PagePrintAppTest, PrintsPagesToPrintersThroughTheJobControl) {
  test::ExpectAppChecksPass("page_print");
}

TEST(PagePrintAppTest, AShortPdfRegionFailsThePrintAsABadMessage) {
  test::ChildOptions options;
  options.env["VIREO_TEST_PDF_CLAIMS_MORE"] = "1";
  test::ExpectAppChecksPass("page_print", options);
}

}  // namespace
}  // namespace vireo
