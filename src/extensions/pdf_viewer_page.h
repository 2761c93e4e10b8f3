#ifndef SRC_EXTENSIONS_PDF_VIEWER_PAGE_H_
#define SRC_EXTENSIONS_PDF_VIEWER_PAGE_H_

#include <string>

namespace vireo {

// The viewer's page for a document of `bytes` named `file_name`: the
// bytes travel inside the page, unread here, and the page's own process
// parses and draws them (the pages near the viewport, as wide as the
// viewer) or shows the viewer's error text.
std::string PdfViewerPageHtml(const std::string& file_name,
                              const std::string& bytes);

}  // namespace vireo

#endif  // SRC_EXTENSIONS_PDF_VIEWER_PAGE_H_
