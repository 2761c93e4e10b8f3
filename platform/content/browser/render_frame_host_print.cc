// The frame host's PDF prints: its renderer lays the document out at the
// paper's width and prints it.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/no_destructor.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/content/browser/render_process_host_impl.h"
#include "platform/content/browser/web_contents_impl.h"
#include "platform/content/public/browser/print_to_pdf.h"
#include "platform/mojo/bindings/endpoint_client.h"

namespace content {

namespace {

constexpr char kShortPdfRegion[] = "The PDF region is shorter than its data";

// The region's first `size` bytes, read rather than mapped: the renderer
// may shrink its memory meanwhile, which a read survives.
bool ReadRegion(const mojo::SharedMemoryRegion& region,
                uint64_t size,
                std::string* out) {
  struct stat info {};
  // The region's stated size and the real size of its memory are both checked. With 5000 bytes
  // claimed in a region of 8192 whose memory was cut to 4096, the second check passes and the last
  // one fails.
  if (!region.is_valid() || size > region.size() ||
      fstat(region.handle().fd(), &info) != 0 ||
      size > static_cast<uint64_t>(info.st_size)) {
    return false;
  }
  // The size is bounded by the checks above, so a false claim cannot cause a huge allocation.
  out->resize(size);
  size_t done = 0;
  // pread may return fewer bytes than asked for, so reading goes on from `done` until all have
  // arrived.
  while (done < size) {
    const ssize_t got = pread(region.handle().fd(), out->data() + done,
                              size - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // Zero means the memory shrank after fstat. `out` is then only partly filled and must not be
    // used.
    if (got <= 0) {
      return false;
    }
    done += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

#if defined(VIREO_TESTING)
namespace {
PrintFrameToPdfHook& Hook() {
  static base::NoDestructor<PrintFrameToPdfHook> hook;
  return *hook;
}
}  // namespace

void SetPrintFrameToPdfForTesting(PrintFrameToPdfHook hook) {
  // The hook stays until it is replaced; setting an empty one brings back the real print.
  Hook() = std::move(hook);
}
#endif

bool PrintFrameToPdf(RenderFrameHost* frame,
                     const print_to_pdf::PrintPagesParams& params,
                     const std::string& title,
                     const std::string& url,
                     PrintToPdfCallback callback) {
#if defined(VIREO_TESTING)
  // The hook replaces the whole print and its return value becomes the result; it is not given the
  // title or the URL.
  if (Hook()) {
    return Hook().Run(frame, params, std::move(callback));
  }
#endif
  auto* host = dynamic_cast<RenderFrameHostImpl*>(frame);
  if (!host) {
    return false;
  }
  std::vector<std::string> fields = print_to_pdf::EncodeParams(params);
  // The title and then the URL follow the encoded parameters, always as the last two fields.
  fields.push_back(title);
  fields.push_back(url);
  return host->PrintToPdf(fields, std::move(callback));
}

// True means the callback waits in pdf_callbacks_ for OnPrintedPdfRegion(); false means it is
// dropped without being run.
bool RenderFrameHostImpl::PrintToPdf(const std::vector<std::string>& params,
                                     PrintToPdfCallback callback) {
  if (!IsRenderFrameLive()) {
    return false;
  }
  const uint32_t request = ++last_pdf_request_;
  if (!process_->PrintPageToPdf(GetRoutingID(), request, params)) {
    return false;
  }
  pdf_callbacks_[request] = std::move(callback);
  return true;
}

void RenderFrameHostImpl::OnPrintedPdfRegion(uint32_t request,
                                             int32_t result,
                                             mojo::SharedMemoryRegion region,
                                             uint64_t data_size) {
  auto found = pdf_callbacks_.find(request);
  if (found == pdf_callbacks_.end()) {
    return;
  }
  // Moved out and erased before it runs, so the callback can start a new print and is run at most
  // once.
  PrintToPdfCallback callback = std::move(found->second);
  pdf_callbacks_.erase(found);
  int status = result;
  std::string pdf;
  // The region is read only when the renderer reports success; any other result is passed on as it
  // came.
  if (status == 0 && !ReadRegion(region, data_size, &pdf)) {
    // Bad message reports apply to the message being dispatched, so this has to happen here and
    // not in a later task.
    mojo::ReportBadMessage(kShortPdfRegion);
    status = static_cast<int>(print_to_pdf::PdfPrintResult::kBadMessage);
  } else if (status == 0 && pdf.empty()) {
    // A success with no bytes counts as a failed print, so status 0 always comes with data.
    status = static_cast<int>(print_to_pdf::PdfPrintResult::kPrintFailure);
  }
  std::move(callback).Run(status, status == 0 ? pdf : std::string());
}

}  // namespace content
