// The frame host's surface copies: its renderer lays the document out and
// paints it on request.
#include <algorithm>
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
         host->CopyPageSurface(
             region, output, zoom, 0,
             base::BindOnce(
                 [](PageSurfaceCallback callback, const SkBitmap& bitmap,
                    const gfx::Rect&) { std::move(callback).Run(bitmap); },
                 std::move(callback)));
}

bool CopyPageFrame(RenderFrameHost* frame,
                   const gfx::Size& output,
                   double zoom,
                   uint32_t damage_key,
                   PageFrameCallback callback) {
  auto* host = dynamic_cast<RenderFrameHostImpl*>(frame);
  return host && damage_key != 0 &&
         host->CopyPageSurface(gfx::Rect(), output, zoom, damage_key,
                               std::move(callback));
}

bool RenderFrameHostImpl::CopyPageSurface(const gfx::Rect& region,
                                          const gfx::Size& output,
                                          double zoom,
                                          uint32_t damage_key,
                                          PageFrameCallback callback) {
  if (!IsRenderFrameLive() || !(zoom > 0) || output.width() < 0 ||
      output.height() < 0) {
    return false;
  }
  // What the page shows through where it paints no background of its own.
  WebContents* contents = WebContents::FromRenderFrameHost(this);
  const uint32_t background =
      contents ? contents->GetPageBaseBackgroundColor().value_or(0xFFFFFFFF)
               : 0xFFFFFFFF;
  const uint32_t request = ++last_surface_request_;
  if (!process_->CopyPageSurface(
          GetRoutingID(), request, region, output,
          static_cast<uint32_t>(std::lround(zoom * 1000)), background,
          damage_key)) {
    return false;
  }
  surface_callbacks_[request] = std::move(callback);
  return true;
}

void RenderFrameHostImpl::FailPageSurfaces() {
  for (auto& [request, callback] : std::exchange(surface_callbacks_, {})) {
    base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
        FROM_HERE,
        base::BindOnce(std::move(callback), SkBitmap(), gfx::Rect()));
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
  PageFrameCallback callback = std::move(found->second);
  surface_callbacks_.erase(found);
  SkBitmap bitmap;
  // The size, then for a stream of frames the damage.
  const bool has_damage = size.size() == 6;
  const int width =
      size.size() == 2 || has_damage ? std::atoi(size[0].c_str()) : 0;
  const int height =
      size.size() == 2 || has_damage ? std::atoi(size[1].c_str()) : 0;
  gfx::Rect damage(0, 0, width, height);
  if (has_damage) {
    // Only what lies inside the frame counts.
    const int64_t left =
        std::clamp<int64_t>(std::atoll(size[2].c_str()), 0, width);
    const int64_t top =
        std::clamp<int64_t>(std::atoll(size[3].c_str()), 0, height);
    const int64_t right = std::clamp<int64_t>(
        left + std::max<int64_t>(0, std::atoi(size[4].c_str())), left, width);
    const int64_t bottom = std::clamp<int64_t>(
        top + std::max<int64_t>(0, std::atoi(size[5].c_str())), top, height);
    damage = gfx::Rect(static_cast<int>(left), static_cast<int>(top),
                       static_cast<int>(right - left),
                       static_cast<int>(bottom - top));
  }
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
    damage = gfx::Rect();
  }
  std::move(callback).Run(bitmap, damage);
}

}  // namespace content
