/*
 * Builds small PDFs in memory and checks how PdfViewerDocument opens and draws them. OnePage
 * writes a document whose single page is covered by one red rectangle, so the tests need no files
 * and know the colour of the pixels they read. The first test goes through the results of Open,
 * the second through the sizes and pixels of Render, which needs a document that opened.
 */
#include "src/extensions/pdf_viewer_document.h"

#include <gtest/gtest.h>

#include <string>

namespace vireo {
namespace {

// A one-page document of `width` x `height` points filled red, found by
// the reader without a cross-reference table; `trailer` adds to the
// trailer.
std::string OnePage(double width, double height, std::string trailer = "") {
  // The content stream sets the fill colour to red and fills a rectangle from the origin with the
  // page's own size, so the page has no unpainted margin. std::to_string writes a double with six
  // decimals, 612 as 612.000000, which PDF accepts as a number.
  const std::string content = "1 0 0 rg 0 0 " + std::to_string(width) + " " +
                              std::to_string(height) + " re f";
  // /Length is taken from the finished content string, so the two stay in step whatever sizes are
  // passed in. The trailer names object 1 as the root, which leads to the page tree and the single
  // page.
  return "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
         "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
         "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 " +
         std::to_string(width) + " " + std::to_string(height) +
         "] /Contents 4 0 R >> endobj\n4 0 obj << /Length " +
         std::to_string(content.size()) + " >>\nstream\n" + content +
         "\nendstream\nendobj\ntrailer << /Root 1 0 R " + trailer +
         ">>\n%%EOF\n";
}

TEST(PdfViewerDocumentTest, UnreadableAndLockedDocumentsAreRefused) {
  // The /O and /U entries are hex strings, so 64 digits give 32 bytes for each. They are filler,
  // and the empty password passed to Open below does not unlock the document. The result must be
  // told apart from a broken file.
  const std::string locked =
      OnePage(612, 792,
              "/Encrypt << /Filter /Standard /V 1 /R 2 /P -4 /O <" +
                  std::string(64, 'a') + "> /U <" + std::string(64, 'c') +
                  "> >> /ID [<0101> <0101>] ");
  struct Case {
    const char* what;
    std::string bytes;
    PdfViewerDocument::OpenError error;
  } cases[] = {
      {"empty", "", PdfViewerDocument::OpenError::kBroken},
      {"not a PDF", "<html>hello</html>",
       PdfViewerDocument::OpenError::kBroken},
      {"no pages", "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\n%%EOF\n",
       PdfViewerDocument::OpenError::kBroken},
      {"locked", locked, PdfViewerDocument::OpenError::kPasswordProtected},
      {"readable", OnePage(612, 792), PdfViewerDocument::OpenError::kNone},
  };
  for (Case& c : cases) {
    // The variable starts without a value, so Open has to write it on success as well, where kNone
    // is expected.
    PdfViewerDocument::OpenError error;
    const bool opened = !!PdfViewerDocument::Open(c.bytes, "", &error);
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_EQ(opened, c.error == PdfViewerDocument::OpenError::kNone) << c.what;
  }
}

// Whatever size a page declares, its picture stays within the caps and
// keeps the page's proportions as far as whole pixels allow.
TEST(PdfViewerDocumentTest, PicturesStayWithinTheCaps) {
  // The asked width is met unless a cap applies, and the height follows from the page: 306 * 792 /
  // 612 = 396. A 10 x 100000 page at 800 wide would be 8000000 high; held to 8192, its width comes
  // to 0.8 and is raised to 1. The reverse shape gives a height of 0.08, also raised to 1.
  struct Case {
    double width, height;
    int asked, wide, high;
  } cases[] = {
      {612, 792, 306, 306, 396},
      {100000, 100000, 800, 800, 800},
      {100000, 100000, 100000, 4096, 4096},
      {10, 100000, 800, 1, 8192},
      {100000, 10, 800, 800, 1},
  };
  for (const Case& c : cases) {
    PdfViewerDocument::OpenError error;
    auto document =
        PdfViewerDocument::Open(OnePage(c.width, c.height), "", &error);
    ASSERT_TRUE(document) << c.width << "x" << c.height;
    PdfViewerDocument::Picture picture;
    ASSERT_TRUE(document->Render(0, c.asked, &picture));
    EXPECT_EQ(picture.width, c.wide) << c.width << "x" << c.height;
    EXPECT_EQ(picture.height, c.high) << c.width << "x" << c.height;
    ASSERT_EQ(picture.rgba.size(),
              static_cast<size_t>(picture.width) * picture.height * 4);
    // The middle pixel is the page's red, opaque (a page one pixel across
    // is partly covered only).
    if (picture.width == 1 || picture.height == 1) {
      continue;
    }
    // Pixels lie row after row with four bytes each, red first and alpha last. For 306 x 396 the
    // middle is (198 * 306 + 153) * 4 = 242964.
    const size_t middle =
        (static_cast<size_t>(picture.height / 2) * picture.width +
         picture.width / 2) *
        4;
    EXPECT_EQ(picture.rgba[middle], 255);
    EXPECT_EQ(picture.rgba[middle + 1], 0);
    EXPECT_EQ(picture.rgba[middle + 3], 255);
  }
  PdfViewerDocument::OpenError error;
  auto document = PdfViewerDocument::Open(OnePage(612, 792), "", &error);
  PdfViewerDocument::Picture picture;
  // The document has one page, so index 1 is just past the end. A negative index and a width of
  // zero are refused too.
  EXPECT_FALSE(document->Render(1, 100, &picture));
  EXPECT_FALSE(document->Render(-1, 100, &picture));
  EXPECT_FALSE(document->Render(0, 0, &picture));
}

}  // namespace
}  // namespace vireo
