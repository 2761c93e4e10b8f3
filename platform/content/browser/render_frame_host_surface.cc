// The frame host's surface copies: its renderer lays the document out and
// paints it on request.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/functional/bind.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/content/browser/render_process_host_impl.h"
#include "platform/content/browser/web_contents_impl.h"
#include "platform/content/public/browser/page_surface.h"

namespace content {

bool CopyPageSurface(RenderFrameHost* frame,
                     const gfx::Rect& region,
                     const gfx::Size& output,
                     double zoom,
                     PageSurfaceCallback callback) {
  // Only a frame of a real page has a renderer to paint it.
  auto* host = dynamic_cast<RenderFrameHostImpl*>(frame);
  return host &&
         host->CopyPageSurface(region, output, zoom, std::move(callback));
}

bool RenderFrameHostImpl::CopyPageSurface(const gfx::Rect& region,
                                          const gfx::Size& output,
                                          double zoom,
                                          PageSurfaceCallback callback) {
  if (!IsRenderFrameLive() || !(zoom > 0) || output.width() < 0 ||
      output.height() < 0) {
    return false;
  }
  const uint32_t request = ++last_surface_request_;
  if (!process_->CopyPageSurface(
          GetRoutingID(), request, region, output,
          static_cast<uint32_t>(std::lround(zoom * 1000)))) {
    return false;
  }
  surface_callbacks_[request] = std::move(callback);
  return true;
}

void RenderFrameHostImpl::FailPageSurfaces() {
  for (auto& [request, callback] : std::exchange(surface_callbacks_, {})) {
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE, base::BindOnce(std::move(callback), SkBitmap()));
  }
  for (auto& [request, callback] : std::exchange(pdf_callbacks_, {})) {
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce(
            std::move(callback),
            static_cast<int>(print_to_pdf::PdfPrintResult::kPrintFailure),
            std::string()));
  }
}

void RenderFrameHostImpl::OnPageSurface(uint32_t request,
                                        bool painted,
                                        const std::string& pixels,
                                        const std::vector<std::string>& size) {
  auto found = surface_callbacks_.find(request);
  if (found == surface_callbacks_.end()) {
    return;
  }
  PageSurfaceCallback callback = std::move(found->second);
  surface_callbacks_.erase(found);
  SkBitmap bitmap;
  const int width = size.size() == 2 ? std::atoi(size[0].c_str()) : 0;
  const int height = size.size() == 2 ? std::atoi(size[1].c_str()) : 0;
  // Only a whole frame of the size it claims is read; anything else is
  // dropped, never half-copied.
  if (painted && width > 0 && height > 0 &&
      pixels.size() == size_t{4} * width * height &&
      bitmap.tryAllocN32Pixels(width, height)) {
    for (int row = 0; row < height; ++row) {
      std::memcpy(bitmap.getAddr32(0, row),
                  pixels.data() + size_t{4} * width * row, size_t{4} * width);
    }
  } else {
    bitmap = SkBitmap();
  }
  std::move(callback).Run(bitmap);
}

}  // namespace content
