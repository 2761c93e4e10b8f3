// PDF prints the browser asks of a frame: its document laid out at the
// paper's width and printed page by page.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/blink/renderer/page_print.h"
#include "platform/blink/renderer/page_subresources.h"
#include "platform/blink/renderer/web_local_frame.h"
#include "platform/content/renderer/frame_document_renderer.h"
#include "platform/content/renderer/render_frame_impl.h"
#include "platform/mojo/core/handle.h"
#include "platform/printing/print_to_pdf.h"

namespace content {

namespace {

// The parameters are followed by the title and URL the header and footer
// show.
constexpr size_t kPageInfoFields = 2;

std::string TodayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof(text), "%m/%d/%y", &local);
  return text;
}

}  // namespace

void FrameDocumentRenderer::PrintPageToPdf(
    int32_t routing_id,
    uint32_t request,
    const std::vector<std::string>& params) {
  using print_to_pdf::PdfPrintResult;
  RenderFrameImpl* frame = GetRenderFrame(routing_id);
  blink::WebLocalFrame* web_frame = frame ? frame->GetWebFrame() : nullptr;
  print_to_pdf::PrintPagesParams decoded;
  int result = static_cast<int>(PdfPrintResult::kPrintFailure);
  std::string pdf;
  std::string markup;
  if (params.size() < kPageInfoFields) {
    result = static_cast<int>(PdfPrintResult::kInvalidPrinterSettings);
  } else if (!print_to_pdf::DecodeParams(
                 std::vector<std::string>(params.begin(),
                                          params.end() - kPageInfoFields),
                 &decoded)) {
    result = static_cast<int>(PdfPrintResult::kInvalidPrinterSettings);
  } else if (web_frame &&
             blink::PrintMarkupOf(web_frame->document(), &markup)) {
    blink::PrintedPageInfo info;
    info.title = params[params.size() - 2];
    info.url = params[params.size() - 1];
    info.date = TodayText();
    result = blink::PrintMarkupToPdf(
        markup, decoded, info,
        // Called only inside the print, while the frame is there.
        base::BindRepeating(
            [](blink::WebLocalFrame* frame,
               const std::string& url) -> const SkBitmap* {
              blink::PageSubresources* loads = frame->subresources();
              return loads ? loads->ImageFor(url) : nullptr;
            },
            base::Unretained(web_frame)),
        &pdf);
  }
  if (!host_) {
    return;
  }
  // The document crosses in shared memory.
  mojo::SharedMemoryRegion region;
  uint64_t data_size = 0;
  if (result == static_cast<int>(PdfPrintResult::kPrintSuccess)) {
    region = mojo::SharedMemoryRegion::Create(pdf.size());
    mojo::SharedMemoryRegion::Mapping mapping = region.Map();
    if (!mapping.is_valid()) {
      result = static_cast<int>(PdfPrintResult::kPrintFailure);
      region = mojo::SharedMemoryRegion();
    } else {
      std::memcpy(mapping.data(), pdf.data(), pdf.size());
      data_size = pdf.size();
#if defined(VIREO_TESTING)
      // A renderer that claims more than its region holds.
      if (const char* more = std::getenv("VIREO_TEST_PDF_CLAIMS_MORE")) {
        data_size += std::strtoull(more, nullptr, 10);
      }
#endif
    }
  }
  host_->DidPrintPdf(routing_id, request, result, std::move(region), data_size);
}

}  // namespace content
