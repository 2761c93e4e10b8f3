#ifndef PLATFORM_EXTENSIONS_BROWSER_PDF_VIEWER_STRINGS_H_
#define PLATFORM_EXTENSIONS_BROWSER_PDF_VIEWER_STRINGS_H_

#include <string_view>

#include "platform/base/values.h"

namespace content {
class BrowserContext;
}  // namespace content

namespace pdf_extension_util {

// Where the viewer's strings are shown.
enum class PdfViewerContext { kPdfViewer = 0, kPrintPreview = 1, kAll = 2 };

// The viewer's localised texts for `context`.
void AddStrings(PdfViewerContext context, base::Value::Dict* dict);
// Settings of `context`'s session the viewer reads at load.
void AddAdditionalData(content::BrowserContext* context,
                       base::Value::Dict* dict);

}  // namespace pdf_extension_util

namespace webui {

// The entries every page of the runtime's own gets: language, text
// direction and fonts of `locale`.
void SetLoadTimeDataDefaults(std::string_view locale, base::Value::Dict* dict);

}  // namespace webui

#endif  // PLATFORM_EXTENSIONS_BROWSER_PDF_VIEWER_STRINGS_H_
