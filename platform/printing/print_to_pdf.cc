/*
 * Turns a caller's PDF options, in inches, into checked parameters in points, and carries those
 * parameters to the renderer as a flat list of strings. `EncodeParams` and `DecodeParams` are a
 * pair that must agree on the order of the fields. The page-range text travels as written: it is
 * parsed early only to catch syntax errors, and `SelectPages` can resolve its intervals once the
 * page count is known. The cookie counter is the only state that outlives a call.
 */
#include "platform/printing/print_to_pdf.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <set>

namespace print_to_pdf {

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr double kDefaultPaperWidth = 8.5;
constexpr double kDefaultPaperHeight = 11.0;
constexpr double kDefaultMargin = 0.4;
constexpr double kMinimumScale = 0.1;
constexpr double kMaximumScale = 2.0;
// More pages than any document prints; keeps a range's end in range.
constexpr int kMaximumPage = 1 << 20;
// Must change together with the list in `EncodeParams` and the indexes in `DecodeParams`, which
// refuses a list of another length.
constexpr size_t kFieldCount = 12;

// Reads unsigned digits from `*at` and moves it past them; `*out` is untouched on failure. Testing
// the limit after each digit keeps `value` from overflowing. A number over the limit leaves `*at`
// on the digit that crossed it, which `ParsePageRanges` relies on to reject the text.
bool ReadInt(const std::string& text, size_t* at, int* out) {
  size_t start = *at;
  long long value = 0;
  while (*at < text.size() && text[*at] >= '0' && text[*at] <= '9') {
    value = value * 10 + (text[*at] - '0');
    if (value > kMaximumPage) {
      return false;
    }
    ++*at;
  }
  if (*at == start) {
    return false;
  }
  *out = static_cast<int>(value);
  return true;
}

void SkipSpaces(const std::string& text, size_t* at) {
  while (*at < text.size() && text[*at] == ' ') {
    ++*at;
  }
}

bool ReadDouble(const std::string& text, double* out) {
  // `strtod` would stop at once on the terminator of an empty text, which the end check below
  // would accept as 0.
  if (text.empty()) {
    return false;
  }
  char* end = nullptr;
  // `strtod` sets `errno` on a range error but does not clear it on success, so an old value would
  // look like a failure.
  errno = 0;
  *out = std::strtod(text.c_str(), &end);
  // The number must reach the end of the text, so "12pt" fails. "inf" and "nan" do parse, and the
  // finite check turns them away.
  return errno == 0 && end && *end == '\0' && std::isfinite(*out);
}

}  // namespace

std::variant<PrintPagesParams, std::string> GetPrintPagesParams(
    const PdfOptions& options) {
  PrintPagesParams params;
  const double width = options.paper_width.value_or(kDefaultPaperWidth);
  const double height = options.paper_height.value_or(kDefaultPaperHeight);
  // This and the checks below negate the wanted condition instead of testing its opposite, because
  // a NaN fails every ordered comparison and so is refused too.
  if (!(width > 0)) {
    return std::string("paperWidth is zero or negative");
  }
  if (!(height > 0)) {
    return std::string("paperHeight is zero or negative");
  }
  const double scale = options.scale.value_or(1.0);
  if (!(scale >= kMinimumScale && scale <= kMaximumScale)) {
    return std::string("scale is outside [0.1 - 2] range");
  }
  const double top = options.margin_top.value_or(kDefaultMargin);
  const double bottom = options.margin_bottom.value_or(kDefaultMargin);
  const double left = options.margin_left.value_or(kDefaultMargin);
  const double right = options.margin_right.value_or(kDefaultMargin);
  if (!(top >= 0) || !(bottom >= 0) || !(left >= 0) || !(right >= 0)) {
    return std::string("margins are negative");
  }
  const bool landscape = options.landscape.value_or(false);
  // Landscape swaps only the paper's sides; each margin stays with its named edge. The default
  // paper is 612 x 792 points, or 792 x 612 in landscape.
  params.paper_width = (landscape ? height : width) * kPointsPerInch;
  params.paper_height = (landscape ? width : height) * kPointsPerInch;
  params.margin_top = top * kPointsPerInch;
  params.margin_bottom = bottom * kPointsPerInch;
  params.margin_left = left * kPointsPerInch;
  params.margin_right = right * kPointsPerInch;
  // Needs the swapped paper, so it comes after the conversion. Side margins of 4.25 inches on
  // 8.5-inch paper leave 612 - 306 - 306 = 0 points and are refused.
  if (!(params.content_width() > 0) || !(params.content_height() > 0)) {
    return std::string("invalid print parameters: content area is empty");
  }
  params.scale = scale;
  params.print_background = options.print_background.value_or(false);
  params.display_header_footer = options.display_header_footer.value_or(false);
  params.prefer_css_page_size = options.prefer_css_page_size.value_or(false);
  params.generate_tagged_pdf = options.generate_tagged_pdf.value_or(false);
  params.generate_document_outline =
      options.generate_document_outline.value_or(false);
  params.header_template = options.header_template.value_or("");
  params.footer_template = options.footer_template.value_or("");
  params.page_ranges = options.page_ranges.value_or("");
  // The intervals are dropped after the syntax check, since the page count they must fit is not
  // known here.
  PageRanges ranges;
  if (!ParsePageRanges(params.page_ranges, &ranges)) {
    return std::string("Page range syntax error");
  }
  // Taken last, so refused options use up no cookie.
  params.document_cookie = NewDocumentCookie();
  return params;
}

int NewDocumentCookie() {
  // Positive and never 0, which stands for no print.
  static std::atomic<int> last{0};
  int cookie = 0;
  // If another thread changes `last` between the load and the exchange, the exchange fails and the
  // loop retries from the new value, so two callers do not take the same step.
  do {
    int seen = last.load();
    cookie = seen == std::numeric_limits<int>::max() ? 1 : seen + 1;
    if (last.compare_exchange_weak(seen, cookie)) {
      break;
    }
  } while (true);
  return cookie;
}

// "1-3, 5, 8-" gives (1,3), (5,5) and (8,`kMaximumPage`), and "-4" gives (1,4). Intervals may
// overlap and come in any order. On failure `ranges` may hold the intervals read before the error.
bool ParsePageRanges(const std::string& text, PageRanges* ranges) {
  ranges->clear();
  size_t at = 0;
  SkipSpaces(text, &at);
  if (at == text.size()) {
    return true;
  }
  while (true) {
    SkipSpaces(text, &at);
    int from = 1;
    int to = kMaximumPage;
    const bool has_from = ReadInt(text, &at, &from);
    SkipSpaces(text, &at);
    if (at < text.size() && text[at] == '-') {
      ++at;
      SkipSpaces(text, &at);
      // No digits after the dash means an open end. A number over the limit also lands here, but
      // its unread digit then fails the comma check below.
      if (!ReadInt(text, &at, &to)) {
        to = kMaximumPage;
      }
    } else if (has_from) {
      to = from;
    } else {
      // Neither a number nor a dash: an empty item, as in "1,,3" or after a trailing comma.
      return false;
    }
    // Refuses page 0 and reversed intervals such as "5-3".
    if (from < 1 || from > to) {
      return false;
    }
    ranges->emplace_back(from, to);
    SkipSpaces(text, &at);
    if (at == text.size()) {
      return true;
    }
    if (text[at] != ',') {
      return false;
    }
    ++at;
  }
}

bool SelectPages(const PageRanges& ranges,
                 int page_count,
                 std::vector<int>* pages) {
  pages->clear();
  if (ranges.empty()) {
    for (int page = 0; page < page_count; ++page) {
      pages->push_back(page);
    }
    return true;
  }
  // The set sorts the pages and drops repeats, and holds them 0-based: (2,5) and (1,3) of 6 pages
  // give 0, 1, 2, 3, 4.
  std::set<int> chosen;
  for (const auto& [from, to] : ranges) {
    // Holds for open ranges too: "8-" fails on a 5-page document. `pages` was cleared above and is
    // filled only at the end, so a failure leaves it empty.
    if (from > page_count) {
      return false;
    }
    // An open end stops at the last page; a written one past it fails.
    if (to != kMaximumPage && to > page_count) {
      return false;
    }
    for (int page = from; page <= std::min(to, page_count); ++page) {
      chosen.insert(page - 1);
    }
  }
  pages->assign(chosen.begin(), chosen.end());
  return true;
}

std::vector<std::string> EncodeParams(const PrintPagesParams& params) {
  auto number = [](double value) {
    char text[64];
    // 17 significant digits are enough for a double to read back as exactly the same value.
    std::snprintf(text, sizeof(text), "%.17g", value);
    return std::string(text);
  };
  // One bit per switch, unpacked with the same values in `DecodeParams`: backgrounds and tagging
  // together give 1 + 8 = 9.
  const int flags = (params.print_background ? 1 : 0) |
                    (params.display_header_footer ? 2 : 0) |
                    (params.prefer_css_page_size ? 4 : 0) |
                    (params.generate_tagged_pdf ? 8 : 0) |
                    (params.generate_document_outline ? 16 : 0);
  return {number(params.paper_width), number(params.paper_height),
          number(params.margin_top),  number(params.margin_bottom),
          number(params.margin_left), number(params.margin_right),
          number(params.scale),       std::to_string(flags),
          params.header_template,     params.footer_template,
          params.page_ranges,         std::to_string(params.document_cookie)};
}

bool DecodeParams(const std::vector<std::string>& fields,
                  PrintPagesParams* params) {
  if (fields.size() != kFieldCount) {
    return false;
  }
  double numbers[7];
  for (size_t i = 0; i < 7; ++i) {
    if (!ReadDouble(fields[i], &numbers[i])) {
      return false;
    }
  }
  double flags = 0;
  double cookie = 0;
  if (!ReadDouble(fields[7], &flags) || !ReadDouble(fields[11], &cookie)) {
    return false;
  }
  // Filled locally and moved out at the end, so fields that are refused leave the caller's
  // `params` unchanged.
  PrintPagesParams out;
  out.paper_width = numbers[0];
  out.paper_height = numbers[1];
  out.margin_top = numbers[2];
  out.margin_bottom = numbers[3];
  out.margin_left = numbers[4];
  out.margin_right = numbers[5];
  out.scale = numbers[6];
  // The renderer checks what it is handed as the browser did.
  if (!(out.scale >= kMinimumScale && out.scale <= kMaximumScale) ||
      !(out.paper_width > 0) || !(out.paper_height > 0) ||
      !(out.content_width() > 0) || !(out.content_height() > 0) ||
      out.paper_width > 1e5 || out.paper_height > 1e5) {
    return false;
  }
  const int bits = static_cast<int>(flags);
  out.print_background = bits & 1;
  out.display_header_footer = bits & 2;
  out.prefer_css_page_size = bits & 4;
  out.generate_tagged_pdf = bits & 8;
  out.generate_document_outline = bits & 16;
  out.header_template = fields[8];
  out.footer_template = fields[9];
  out.page_ranges = fields[10];
  out.document_cookie = static_cast<int>(cookie);
  *params = std::move(out);
  return true;
}

// Success is the empty text. A number outside the enum matches no case and gets the general
// failure text after the switch.
const char* PdfPrintResultToString(int result) {
  switch (static_cast<PdfPrintResult>(result)) {
    case PdfPrintResult::kPrintSuccess:
      return "";
    case PdfPrintResult::kPrintFailure:
      return "Print job failed";
    case PdfPrintResult::kInvalidPrinterSettings:
      return "Invalid printer settings";
    case PdfPrintResult::kPageRangeSyntaxError:
      return "Page range syntax error";
    case PdfPrintResult::kPageRangeInvalid:
      return "Page range exceeds page count";
    case PdfPrintResult::kPageCountExceeded:
      return "Page count exceeded";
    case PdfPrintResult::kBadMessage:
      return "Print job rejected";
  }
  return "Print job failed";
}

}  // namespace print_to_pdf
