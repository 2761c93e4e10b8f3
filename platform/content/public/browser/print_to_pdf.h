#ifndef PLATFORM_CONTENT_PUBLIC_BROWSER_PRINT_TO_PDF_H_
#define PLATFORM_CONTENT_PUBLIC_BROWSER_PRINT_TO_PDF_H_

#include <string>

#include "platform/base/functional/callback.h"
#include "platform/printing/print_to_pdf.h"

namespace content {

class RenderFrameHost;

// How a PDF print ended (a `print_to_pdf::PdfPrintResult`) and, on
// success, the document's bytes. A renderer that goes first answers a
// failure.
using PrintToPdfCallback = base::OnceCallback<void(int, std::string)>;

// Asks `frame`'s renderer to print its document to a PDF with `params`,
// its header and footer showing `title` and `url`. False, and the
// callback dropped, while the frame has no renderer document.
bool PrintFrameToPdf(RenderFrameHost* frame,
                     const print_to_pdf::PrintPagesParams& params,
                     const std::string& title,
                     const std::string& url,
                     PrintToPdfCallback callback);

#if defined(VIREO_TESTING)
// Takes every `PrintFrameToPdf` in place of the frames' renderers (its
// answer is the call's); a null callback gives them back.
using PrintFrameToPdfHook =
    base::RepeatingCallback<bool(RenderFrameHost* frame,
                                 const print_to_pdf::PrintPagesParams& params,
                                 PrintToPdfCallback callback)>;
void SetPrintFrameToPdfForTesting(PrintFrameToPdfHook hook);
#endif

}  // namespace content

#endif  // PLATFORM_CONTENT_PUBLIC_BROWSER_PRINT_TO_PDF_H_
