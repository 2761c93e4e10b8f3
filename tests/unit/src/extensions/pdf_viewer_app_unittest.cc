// The document viewer through the real executable: the application under
// tests/apps serves PDFs to windows and reads what the viewer's own
// process drew (its pages, its capture, its error texts) and what its
// toolbar, links and find box do.

#include <gtest/gtest.h>

#include "tests/support/app_checks.h"

namespace vireo {
namespace {

TEST(PdfViewerAppTest, DrawsPagesNearTheViewportAndSurvivesBadDocuments) {
  test::ExpectAppChecksPass("pdf_viewer");
}

}  // namespace
}  // namespace vireo
