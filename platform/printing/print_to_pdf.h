#ifndef PLATFORM_PRINTING_PRINT_TO_PDF_H_
#define PLATFORM_PRINTING_PRINT_TO_PDF_H_

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace print_to_pdf {

// What a caller asks of a PDF, each member optional: lengths in inches,
// the scale a factor of the page's CSS pixels.
struct PdfOptions {
  std::optional<bool> landscape;
  std::optional<bool> display_header_footer;
  std::optional<bool> print_background;
  std::optional<double> scale;
  std::optional<double> paper_width;
  std::optional<double> paper_height;
  std::optional<double> margin_top;
  std::optional<double> margin_bottom;
  std::optional<double> margin_left;
  std::optional<double> margin_right;
  std::optional<std::string> page_ranges;
  std::optional<std::string> header_template;
  std::optional<std::string> footer_template;
  std::optional<bool> prefer_css_page_size;
  std::optional<bool> generate_tagged_pdf;
  std::optional<bool> generate_document_outline;
};

// The parameters a PDF is printed with: the paper (landscape already
// applied) and margins in points, 72 to the inch.
struct PrintPagesParams {
  double paper_width = 0;
  double paper_height = 0;
  double margin_top = 0;
  double margin_bottom = 0;
  double margin_left = 0;
  double margin_right = 0;
  double scale = 1;
  bool print_background = false;
  bool display_header_footer = false;
  bool prefer_css_page_size = false;
  bool generate_tagged_pdf = false;
  bool generate_document_outline = false;
  std::string header_template;
  std::string footer_template;
  // The page-range text as given ("" prints every page).
  std::string page_ranges;
  // The print's document cookie, 0 for none.
  int document_cookie = 0;

  // The paper's content width and height in points.
  double content_width() const {
    return paper_width - margin_left - margin_right;
  }
  double content_height() const {
    return paper_height - margin_top - margin_bottom;
  }
};

// The options with the defaults (8.5 x 11 inches, 0.4-inch margins, scale
// 1) under a new document cookie, or the text of the first option that
// cannot be printed with.
std::variant<PrintPagesParams, std::string> GetPrintPagesParams(
    const PdfOptions& options);

// A document cookie no print of this process had before (until the
// positive numbers run out and start again at 1). Any thread.
int NewDocumentCookie();

// Inclusive 1-based page intervals, as written.
using PageRanges = std::vector<std::pair<int, int>>;
// Reads "1-3, 5, 8-" ("" is every page: no intervals); false for a text
// that does not parse.
bool ParsePageRanges(const std::string& text, PageRanges* ranges);

// The pages `ranges` select of `page_count`, ascending, each once; false
// when a range reaches past the last page.
bool SelectPages(const PageRanges& ranges,
                 int page_count,
                 std::vector<int>* pages);

// The parameters as the fields a renderer reads back, and back again;
// false for fields that are not such a list.
std::vector<std::string> EncodeParams(const PrintPagesParams& params);
bool DecodeParams(const std::vector<std::string>& fields,
                  PrintPagesParams* params);

// How printing a PDF ended.
enum class PdfPrintResult : int {
  kPrintSuccess = 0,
  kPrintFailure = 1,
  kInvalidPrinterSettings = 2,
  kPageRangeSyntaxError = 3,
  kPageRangeInvalid = 4,
  kPageCountExceeded = 5,
  kBadMessage = 6,
};
// The engine's text for a result.
const char* PdfPrintResultToString(int result);

}  // namespace print_to_pdf

#endif  // PLATFORM_PRINTING_PRINT_TO_PDF_H_
