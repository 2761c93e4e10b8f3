// The web-contents object's page capture: the renderer lays the page out
// and paints the region asked for at the display's scale.
#include <v8-local-handle.h>
#include <v8-promise.h>
#include <v8-value.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback_helpers.h"
#include "platform/blink/public/common/page/page_zoom.h"
#include "platform/content/public/browser/page_surface.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/gin/arguments.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/ui/display/screen.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "src/bridge/converters/geometry_converters.h"
#include "src/bridge/pending_promise.h"
#include "src/contents/web_contents_completions.h"
#include "src/contents/web_contents_surface_names.h"
#include "src/contents/web_contents_wrapper.h"

namespace vireo {

namespace surface = web_contents_surface_names;

namespace {

// Scales at or below this capture at the view's own size.
constexpr float kMinimumCaptureScale = 1.0f;

}  // namespace

v8::Local<v8::Value> WebContentsWrapper::CapturePage(gin::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  PendingPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.PromiseObject();
  // A first argument that is no rectangle captures the whole view.
  gfx::Rect region;
  if (args->Length() > 0 &&
      !ConvertV8ToRect(isolate, args->PeekNext(), &region)) {
    region = gfx::Rect();
  }
  content::RenderFrameHost* frame =
      web_contents_ ? web_contents_->GetPrimaryMainFrame() : nullptr;
  const gfx::Size view =
      web_contents_ ? web_contents_->GetViewportSize() : gfx::Size();
  if (!frame || view.IsEmpty()) {
    OnPageCaptured(std::move(promise), base::ScopedClosureRunner(), SkBitmap());
    return handle;
  }
  if (region.IsEmpty()) {
    region = gfx::Rect(view);
  }
  // Only the view has pixels: a region reaching past it keeps its part
  // inside, and one wholly outside gives an empty image.
  const int left = std::max(region.x(), 0);
  const int top = std::max(region.y(), 0);
  const int right = static_cast<int>(
      std::min<int64_t>(int64_t{region.x()} + region.width(), view.width()));
  const int bottom = static_cast<int>(
      std::min<int64_t>(int64_t{region.y()} + region.height(), view.height()));
  if (right <= left || bottom <= top) {
    OnPageCaptured(std::move(promise), base::ScopedClosureRunner(), SkBitmap());
    return handle;
  }
  region = gfx::Rect(left, top, right - left, bottom - top);
  const float scale =
      display::Screen::GetScreen()->GetPrimaryDisplay().device_scale_factor();
  gfx::Size output = region.size();
  if (scale > kMinimumCaptureScale) {
    output = gfx::Size(
        std::max(0, static_cast<int>(std::lround(region.width() * scale))),
        std::max(0, static_cast<int>(std::lround(region.height() * scale))));
  }
  // The level the page shows at (a manual zoom leaves it as it is).
  const double factor =
      blink::ZoomLevelToZoomFactor(web_contents_->GetPageZoomLevel());
  // The promise waits for the copy; a refused copy hands it back.
  auto waiting =
      std::make_shared<std::optional<PendingPromise>>(std::move(promise));
  if (!content::CopyPageSurface(
          frame, region, output, factor,
          base::BindOnce(
              [](std::shared_ptr<std::optional<PendingPromise>> waiting,
                 const SkBitmap& bitmap) {
                if (*waiting) {
                  OnPageCaptured(std::move(**waiting),
                                 base::ScopedClosureRunner(), bitmap);
                  waiting->reset();
                }
              },
              waiting))) {
    (*waiting)
        ->RejectWithErrorText(surface::kCaptureBeforeFrameError)
        .IsNothing();
  }
  return handle;
}

}  // namespace vireo
