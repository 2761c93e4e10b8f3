#ifndef PLATFORM_BLINK_RENDERER_PAGE_PRINT_H_
#define PLATFORM_BLINK_RENDERER_PAGE_PRINT_H_

#include <string>

#include "platform/blink/renderer/page_layout.h"
#include "platform/printing/print_to_pdf.h"
#include "platform/skia/sk_bitmap.h"

namespace blink {

class PageDocument;

// What the header and footer templates fill in beside the page numbers.
struct PrintedPageInfo {
  std::string title;
  std::string url;
  std::string date;
};

// Lays `markup` (a page document's layout markup) out at the paper's
// content width, 96 CSS pixels an inch over the scale, breaks it into
// pages between lines and prints the pages `params` selects into a PDF:
// text stays text, links become link annotations, and headings an
// outline and structure tags when asked. Answers the result (a
// `print_to_pdf::PdfPrintResult`) and, on success, the bytes in `pdf`.
int PrintMarkupToPdf(const std::string& markup,
                     const print_to_pdf::PrintPagesParams& params,
                     const PrintedPageInfo& info,
                     PageLayout::ImageSource images,
                     std::string* pdf);

// The same layout's page `page` (from 0, among all pages) drawn into an
// image of the paper at `dpi`, over white; false for no such page.
bool RasterPrintedPage(const std::string& markup,
                       const print_to_pdf::PrintPagesParams& params,
                       const PrintedPageInfo& info,
                       PageLayout::ImageSource images,
                       int page,
                       double dpi,
                       SkBitmap* bitmap);

// The layout markup of `document`; false when the document has none.
bool PrintMarkupOf(PageDocument* document, std::string* markup);

}  // namespace blink

#endif  // PLATFORM_BLINK_RENDERER_PAGE_PRINT_H_
