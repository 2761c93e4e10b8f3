/*
 * Follows printing to PDF from the caller's options to the pixels a PDF reader shows. Options are
 * turned into parameters or an error text, the parameters survive an encode and decode round trip,
 * and page range text is parsed first and matched against a page count later. The last tests print
 * markup and compare pdftoppm's picture of the PDF with the raster made straight from the same
 * markup and parameters. They need pdftoppm on the path and a writable temporary folder.
 */
#include "platform/blink/renderer/page_print.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "platform/printing/print_to_pdf.h"
#include "platform/skia/sk_bitmap.h"

namespace blink {
namespace {

using print_to_pdf::PdfOptions;
using print_to_pdf::PrintPagesParams;

TEST(PrintToPdfParamsTest, OptionsBecomeParametersOrTheirError) {
  struct Case {
    const char* name;
    PdfOptions options;
    // Paper and left margin in points, or the error.
    double width, height, left;
    // Null marks options that must be accepted; otherwise this is the exact message, and the three
    // sizes above are not looked at.
    const char* error;
  };
  PdfOptions landscape;
  landscape.landscape = true;
  PdfOptions sized;
  // Options are in inches and parameters in points, 72 to the inch, so 5 by 4 becomes 360 by 288
  // and the margin of 1 becomes 72.
  sized.paper_width = 5;
  sized.paper_height = 4;
  sized.margin_left = 1;
  PdfOptions big_scale;
  big_scale.scale = 5;
  PdfOptions small_scale;
  small_scale.scale = 0.05;
  PdfOptions no_paper;
  no_paper.paper_height = 0;
  PdfOptions no_content;
  // The side margins of 0.5 and 0.5 use up the whole inch of width, which leaves 0 for content.
  no_content.paper_width = 1;
  no_content.margin_left = 0.5;
  no_content.margin_right = 0.5;
  PdfOptions bad_range;
  bad_range.page_ranges = "x";
  const Case cases[] = {
      {"defaults", {}, 612, 792, 28.8, nullptr},
      {"landscape", landscape, 792, 612, 28.8, nullptr},
      {"inches", sized, 360, 288, 72, nullptr},
      {"scale above 2", big_scale, 0, 0, 0, "scale is outside [0.1 - 2] range"},
      {"scale below 0.1", small_scale, 0, 0, 0,
       "scale is outside [0.1 - 2] range"},
      {"no paper", no_paper, 0, 0, 0, "paperHeight is zero or negative"},
      {"no content", no_content, 0, 0, 0,
       "invalid print parameters: content area is empty"},
      {"range text", bad_range, 0, 0, 0, "Page range syntax error"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    auto result = print_to_pdf::GetPrintPagesParams(test_case.options);
    if (test_case.error) {
      ASSERT_TRUE(std::holds_alternative<std::string>(result));
      EXPECT_EQ(std::get<std::string>(result), test_case.error);
      // The variant holds the error text here, so reading parameters from it below would throw.
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<PrintPagesParams>(result));
    const auto& params = std::get<PrintPagesParams>(result);
    EXPECT_DOUBLE_EQ(params.paper_width, test_case.width);
    EXPECT_DOUBLE_EQ(params.paper_height, test_case.height);
    EXPECT_DOUBLE_EQ(params.margin_left, test_case.left);
    // What the renderer reads back is what was sent.
    PrintPagesParams decoded;
    ASSERT_TRUE(print_to_pdf::DecodeParams(print_to_pdf::EncodeParams(params),
                                           &decoded));
    EXPECT_DOUBLE_EQ(decoded.paper_width, params.paper_width);
    EXPECT_DOUBLE_EQ(decoded.margin_left, params.margin_left);
  }
}

TEST(PrintToPdfParamsTest, PageRangesSelectPages) {
  struct Case {
    const char* text;
    bool parses;
    int page_count;
    bool selects;
    std::vector<int> pages;  // From 0.
  };
  // Text counts pages from 1 and the result from 0. In " 5, 1 - 2 ,1" the spaces are ignored, the
  // repeated 1 is merged and the pages come out ascending: 0, 1, 4. "9" and "2-7" parse, since the
  // parser is not given a page count, and fail when matched against 5 pages.
  const Case cases[] = {
      {"", true, 3, true, {0, 1, 2}},
      {"2-3", true, 5, true, {1, 2}},
      {" 5, 1 - 2 ,1", true, 5, true, {0, 1, 4}},
      {"4-", true, 5, true, {3, 4}},
      {"-2", true, 5, true, {0, 1}},
      {"9", true, 5, false, {}},
      {"2-7", true, 5, false, {}},
      {"x", false, 5, false, {}},
      {"3-1", false, 5, false, {}},
      {"0", false, 5, false, {}},
      {"1,", false, 5, false, {}},
      {"99999999999", false, 5, false, {}},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.text);
    print_to_pdf::PageRanges ranges;
    ASSERT_EQ(print_to_pdf::ParsePageRanges(test_case.text, &ranges),
              test_case.parses);
    if (!test_case.parses) {
      continue;
    }
    std::vector<int> pages;
    ASSERT_EQ(print_to_pdf::SelectPages(ranges, test_case.page_count, &pages),
              test_case.selects);
    if (test_case.selects) {
      EXPECT_EQ(pages, test_case.pages);
    }
  }
}

TEST(PrintToPdfParamsTest, DecodingRefusesWhatTheBrowserWouldNot) {
  PrintPagesParams params;
  params.paper_width = 612;
  params.paper_height = 792;
  std::vector<std::string> fields = print_to_pdf::EncodeParams(params);
  PrintPagesParams decoded;
  // The untouched list must decode first, so that each refusal below can be put down to the one
  // change made to its copy.
  ASSERT_TRUE(print_to_pdf::DecodeParams(fields, &decoded));
  std::vector<std::string> bad_scale = fields;
  // Fields are found by position, so this index has to follow the order EncodeParams writes.
  bad_scale[6] = "7";
  std::vector<std::string> bad_number = fields;
  bad_number[0] = "wide";
  std::vector<std::string> short_list(fields.begin(), fields.end() - 1);
  for (const auto& bad : {bad_scale, bad_number, short_list}) {
    EXPECT_FALSE(print_to_pdf::DecodeParams(bad, &decoded));
  }
}

// The PDF printed from `markup`, rasterised by pdftoppm at 96 dpi: a page
// of what a reader shows.
SkBitmap ReaderRaster(const std::string& pdf, int page) {
  std::string folder =
      (std::filesystem::temp_directory_path() / "vireo-print-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so the folder holds the real name from here on.
  if (!mkdtemp(folder.data())) {
    return SkBitmap();
  }
  const std::string file = folder + "/page.pdf";
  // The stream is a temporary that closes at the end of this statement, so the whole PDF is on
  // disk before pdftoppm opens it.
  std::ofstream(file, std::ios::binary) << pdf;
  // The first and last page are the same, counted from 1, and -singlefile keeps the page number
  // out of the output name, which makes it page.ppm.
  const std::string command = "pdftoppm -r 96 -f " + std::to_string(page) +
                              " -l " + std::to_string(page) + " -singlefile " +
                              file + " " + folder + "/page";
  SkBitmap bitmap;
  if (std::system(command.c_str()) == 0) {
    std::ifstream in(folder + "/page.ppm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    // One whitespace byte separates the header from the pixels, and the reads above leave it
    // behind. Without this every colour would shift by a byte.
    in.get();
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    in.read(reinterpret_cast<char*>(rgb.data()),
            static_cast<std::streamsize>(rgb.size()));
    // The stream tests false after a short read, so a truncated picture gives a null bitmap and
    // not a partly filled one.
    if (magic == "P6" && in && bitmap.tryAllocN32Pixels(width, height)) {
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const unsigned char* p = &rgb[(size_t{1} * y * width + x) * 3];
          *bitmap.getAddr32(x, y) =
              0xFF000000u | (p[0] << 16) | (p[1] << 8) | p[2];
        }
      }
    }
  }
  std::filesystem::remove_all(folder);
  return bitmap;
}

TEST(PagePrintTest, ReaderShowsWhatThePrintLayoutDraws) {
  // The blue block of 1500 pixels is taller than a whole page, 11 inches or 1056 pixels at 96 dpi,
  // so there is a second page to compare.
  const std::string markup =
      "<html><head><style>body { margin: 0; background: #00ff00; }"
      "#box { margin: 20px; width: 200px; height: 100px; background: red; }"
      "#tall { height: 1500px; background: blue; }</style></head><body>"
      "<div id=box></div><p>Printed text stays text</p><div id=tall></div>"
      "</body></html>";
  PrintPagesParams params = std::get<PrintPagesParams>(
      print_to_pdf::GetPrintPagesParams(PdfOptions()));
  params.print_background = true;
  std::string pdf;
  ASSERT_EQ(PrintMarkupToPdf(markup, params, {}, {}, &pdf), 0);
  for (int page = 0; page < 2; ++page) {
    SCOPED_TRACE(page);
    SkBitmap drawn;
    ASSERT_TRUE(RasterPrintedPage(markup, params, {}, {}, page, 96, &drawn));
    // The direct raster counts pages from 0 and the reader from 1.
    SkBitmap shown = ReaderRaster(pdf, page + 1);
    ASSERT_EQ(shown.width(), drawn.width());
    ASSERT_EQ(shown.height(), drawn.height());
    int different = 0;
    for (int y = 0; y < drawn.height(); ++y) {
      for (int x = 0; x < drawn.width(); ++x) {
        const uint32_t a = *drawn.getAddr32(x, y);
        const uint32_t b = *shown.getAddr32(x, y);
        int distance = 0;
        // Shifts 0, 8 and 16 visit the three colour channels and skip alpha; the pixel's distance
        // is the largest of the three differences.
        for (int shift = 0; shift < 24; shift += 8) {
          distance = std::max(distance,
                              std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                       static_cast<int>((b >> shift) & 0xFF)));
        }
        // The comparison adds 1 or 0. Under 1% of the pixels may count: for 816 by 1056 that is
        // fewer than 8616.
        different += distance > 8;
      }
    }
    // Solid fills agree; glyph edges may differ in a few pixels.
    EXPECT_LT(different, drawn.width() * drawn.height() / 100);
  }
  // Solid areas exactly: the red box on the first page, inside the margin.
  SkBitmap first = ReaderRaster(pdf, 1);
  // A failed conversion gives a null bitmap, which has no pixels to address. The first one read
  // below, (158, 108), is the middle of the 200 by 100 box, so rounding the margin of 38.4 down to
  // 38 cannot matter.
  ASSERT_FALSE(first.isNull());
  // 0.4 inch of margin is 38.4 pixels; the box starts 20 pixels in.
  EXPECT_EQ(*first.getAddr32(38 + 20 + 100, 38 + 20 + 50), 0xFFFF0000u);
  // This pixel lies in the paper margin, which stays white although the body's background is
  // green.
  EXPECT_EQ(*first.getAddr32(10, 10), 0xFFFFFFFFu);
}

TEST(PagePrintTest, RangesPastTheEndFail) {
  PrintPagesParams params = std::get<PrintPagesParams>(
      print_to_pdf::GetPrintPagesParams(PdfOptions()));
  // The text is well formed, so it can be refused only once layout shows that the document has a
  // single page.
  params.page_ranges = "3";
  std::string pdf;
  EXPECT_EQ(PrintMarkupToPdf("<p>one page</p>", params, {}, {}, &pdf),
            static_cast<int>(print_to_pdf::PdfPrintResult::kPageRangeInvalid));
  EXPECT_TRUE(pdf.empty());
}

}  // namespace
}  // namespace blink
