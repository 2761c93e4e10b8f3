#include "src/contents/offscreen_render_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/base/functional/callback_helpers.h"
#include "platform/base/location.h"
#include "platform/base/task/single_thread_task_runner.h"
#include "platform/base/time/time.h"
#include "platform/blink/public/common/page/page_zoom.h"
#include "platform/content/public/browser/gpu_data_manager.h"
#include "platform/content/public/browser/page_surface.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/ui/display/screen.h"

namespace vireo {

namespace {

// Holds a texture's pixels for a script; giving it back frees a place in
// the view's pool.
class SharedFrameHolder : public OffscreenTextureReleaseHolder {
 public:
  SharedFrameHolder(SkBitmap pixels, base::OnceClosure released)
      : pixels_(std::move(pixels)), released_(std::move(released)) {}
  ~SharedFrameHolder() override { std::move(released_).Run(); }

 private:
  SkBitmap pixels_;
  base::OnceClosure released_;
};

uint32_t NextDamageKey() {
  static uint32_t last = 0;
  // 0 names no stream.
  if (++last == 0) {
    ++last;
  }
  return last;
}

}  // namespace

OffscreenRenderView::OffscreenRenderView(
    base::WeakPtr<content::WebContents> contents,
    PaintCallback paint_callback,
    bool use_shared_texture)
    : contents_(std::move(contents)),
      paint_callback_(std::move(paint_callback)),
      use_shared_texture_(use_shared_texture),
      damage_key_(NextDamageKey()) {
  RestartBeginFrames();
  // A manager not made yet has had no control set: software compositing.
  if (content::GpuDataManager::Initialized() &&
      !content::GpuDataManager::GetInstance()->IsGpuCompositingDisabled()) {
    video_consumer_ = std::make_unique<OffscreenCaptureConsumer>(
        use_shared_texture_, frame_rate_);
    video_consumer_->SetActive(painting_);
    video_consumer_->SetFrameRate(frame_rate_);
  }
}

OffscreenRenderView::~OffscreenRenderView() = default;

void OffscreenRenderView::SetPainting(bool painting) {
  if (painting && !painting_) {
    // What the page did while stopped reaches a listener as one frame.
    damage_whole_ = true;
  }
  painting_ = painting;
  if (video_consumer_) {
    video_consumer_->SetActive(painting);
  }
  RestartBeginFrames();
}

void OffscreenRenderView::SetFrameRate(int32_t rate) {
  rate = std::clamp(
      rate, kMinimumFrameRate,
      use_shared_texture_ ? kMaximumSharedFrameRate : kMaximumFrameRate);
  if (rate == frame_rate_) {
    return;
  }
  frame_rate_ = rate;
  frame_period_ = kMicrosecondsPerSecond / rate;
  if (video_consumer_) {
    video_consumer_->SetFrameRate(rate);
  }
  RestartBeginFrames();
}

void OffscreenRenderView::RestartBeginFrames() {
  // Posted begin-frames of the old pace do nothing.
  begin_frame_factory_.InvalidateWeakPtrs();
  if (!painting_) {
    return;
  }
  next_begin_frame_ = base::TimeTicks::Now();
  ScheduleBeginFrame();
}

void OffscreenRenderView::ScheduleBeginFrame() {
  // Deadlines on the vsync grid, so that delays rounded by the task
  // runner never add up.
  next_begin_frame_ += base::Microseconds(frame_period_);
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostDelayedTask(
      FROM_HERE,
      base::BindOnce(
          [](base::WeakPtr<OffscreenRenderView> view) {
            if (view) {
              view->ScheduleBeginFrame();
              view->OnBeginFrame();
            }
          },
          begin_frame_factory_.GetWeakPtr()),
      next_begin_frame_ - base::TimeTicks::Now());
}

void OffscreenRenderView::OnBeginFrame() {
  ++begin_frame_count_;
  if (!painting_ || frame_pending_ || !contents_) {
    return;
  }
  // Every texture of the pool is out: frames wait for one to come back.
  const auto free_slot = std::find(slots_out_.begin(), slots_out_.end(), false);
  if (use_shared_texture_ && free_slot == slots_out_.end()) {
    return;
  }
  frame_slot_ = use_shared_texture_ ? free_slot - slots_out_.begin() : 0;
  const gfx::Size output = OutputSize();
  if (output.IsEmpty()) {
    // No window to size the page: a frame of no pixels, painted once
    // (again only when asked for the whole frame).
    const bool changed = !backing_bitmap_.drawsNothing();
    if (painting_ && (std::exchange(damage_whole_, false) || changed)) {
      backing_bitmap_ = SkBitmap();
      Compose(gfx::Rect());
    }
    return;
  }
  content::RenderFrameHost* frame = contents_->GetPrimaryMainFrame();
  if (!frame) {
    return;
  }
  // The level the page shows at (a manual zoom leaves it as it is).
  const double factor =
      blink::ZoomLevelToZoomFactor(contents_->GetPageZoomLevel());
  scoped_refptr<base::SingleThreadTaskRunner> ui_runner =
      base::SingleThreadTaskRunner::GetCurrentDefault();
  base::WeakPtr<OffscreenRenderView> weak = weak_factory_.GetWeakPtr();
  const uint64_t request = ++last_request_;
  // A copy dropped unanswered (its frame went) ends the wait all the same.
  base::ScopedClosureRunner dropped(base::BindOnce(
      [](scoped_refptr<base::SingleThreadTaskRunner> ui_runner,
         base::WeakPtr<OffscreenRenderView> weak, uint64_t request) {
        ui_runner->PostTask(
            FROM_HERE,
            base::BindOnce(
                [](base::WeakPtr<OffscreenRenderView> weak, uint64_t request) {
                  if (weak && weak->last_request_ == request) {
                    weak->frame_pending_ = false;
                  }
                },
                weak, request));
      },
      ui_runner, weak, request));
  const FrameCopier copy = frame_copier_
                               ? frame_copier_
                               : base::BindRepeating(&content::CopyPageFrame);
  frame_pending_ = copy.Run(
      frame, output, factor, damage_key_, use_shared_texture_,
      static_cast<uint32_t>(frame_slot_),
      base::BindOnce(
          [](scoped_refptr<base::SingleThreadTaskRunner> ui_runner,
             base::WeakPtr<OffscreenRenderView> weak, uint64_t request,
             base::ScopedClosureRunner, const content::PageFrame& frame) {
            // A copy may be answered from another thread: frames are
            // delivered on the UI thread only.
            ui_runner->PostTask(
                FROM_HERE, base::BindOnce(
                               [](base::WeakPtr<OffscreenRenderView> weak,
                                  uint64_t request, content::PageFrame frame) {
                                 if (weak && weak->last_request_ == request) {
                                   weak->frame_pending_ = false;
                                   weak->OnFrameReceived(frame);
                                 }
                               },
                               weak, request, frame));
          },
          ui_runner, weak, request, std::move(dropped)));
}

gfx::Size OffscreenRenderView::OutputSize() const {
  const gfx::Size view =
      contents_ && in_window_ ? contents_->GetViewportSize() : gfx::Size();
  const float scale =
      display::Screen::GetScreen()->GetPrimaryDisplay().device_scale_factor();
  if (view.IsEmpty() || scale <= 1.0f) {
    return view;
  }
  return gfx::Size(static_cast<int>(std::ceil(view.width() * scale)),
                   static_cast<int>(std::ceil(view.height() * scale)));
}

void OffscreenRenderView::OnFrameReceived(
    const content::PageFrame& page_frame) {
  if (use_shared_texture_ && painting_) {
    base::WeakPtr<OffscreenRenderView> alive = weak_factory_.GetWeakPtr();
    SendPopupTextures();
    if (!alive) {
      return;
    }
  }
  if (page_frame.shared_handle >= 0) {
    OnSharedFrame(page_frame);
    return;
  }
  const SkBitmap& bitmap = page_frame.bitmap;
  const gfx::Rect& damage = page_frame.damage;
  if (bitmap.drawsNothing()) {
    if (!painting_) {
      return;
    }
    // The page is as it was (or its renderer went): the last frame stays,
    // recomposed only when something over it changed.
    if (!backing_bitmap_.drawsNothing() &&
        (std::exchange(damage_whole_, false) || PopupsChanged())) {
      Compose(
          gfx::Rect(0, 0, backing_bitmap_.width(), backing_bitmap_.height()));
    }
    return;
  }
  const gfx::Rect whole(0, 0, bitmap.width(), bitmap.height());
  const bool resized = bitmap.width() != backing_bitmap_.width() ||
                       bitmap.height() != backing_bitmap_.height();
  // The renderer's next damage counts from this frame, so it is kept even
  // once painting stopped; only the paint is dropped then.
  backing_bitmap_ = bitmap;
  if (!painting_) {
    return;
  }
  if (std::exchange(damage_whole_, false) || resized || PopupsChanged()) {
    Compose(whole);
    return;
  }
  // An unchanged page paints nothing.
  if (!damage.IsEmpty()) {
    Compose(damage);
  }
}

void OffscreenRenderView::OnSharedFrame(const content::PageFrame& page_frame) {
  if (!painting_ || page_frame.bitmap.drawsNothing()) {
    return;
  }
  const gfx::Rect content(0, 0, page_frame.bitmap.width(),
                          page_frame.bitmap.height());
  OffscreenTextureFrame texture;
  texture.pixel_format = OffscreenTextureFrame::kPixelFormatBgra;
  texture.coded_size = content.size();
  texture.visible_rect = content;
  texture.content_rect = content;
  texture.timestamp =
      (base::TimeTicks::Now() - base::TimeTicks()).InMicroseconds();
  texture.widget_type = OffscreenTextureFrame::kWidgetFrame;
  texture.capture_update_rect = page_frame.damage;
  texture.region_capture_rect = content;
  texture.source_size = content.size();
  texture.frame_count = ++textures_sent_;
  // The region's descriptor, as the platform would hand it.
  const uint64_t handle = static_cast<uint64_t>(page_frame.shared_handle);
  for (size_t i = 0; i < texture.shared_texture_handle.size(); ++i) {
    texture.shared_texture_handle[i] = static_cast<uint8_t>(handle >> (8 * i));
  }
  // Out until released: its region is not painted again before.
  slots_out_[frame_slot_] = true;
  texture.release_holder = std::make_unique<SharedFrameHolder>(
      page_frame.bitmap,
      base::BindOnce(&OffscreenRenderView::OnTextureReleased,
                     weak_factory_.GetWeakPtr(), frame_slot_));
  // No update rectangle: the content rectangle changed.
  const gfx::Rect damage =
      page_frame.damage.IsEmpty() ? content : page_frame.damage;
  // The callback may destroy this view (a listener closing the page).
  PaintCallback callback = paint_callback_;
  callback.Run(damage, SkBitmap(), &texture);
}

void OffscreenRenderView::SendPopupTextures() {
  std::erase_if(popups_, [](const auto& popup) { return !popup; });
  std::vector<PopupState> now;
  std::vector<std::pair<content::PageFrame, gfx::Rect>> painted;
  for (const auto& popup : popups_) {
    if (!popup->view()) {
      continue;
    }
    const PopupState state{popup.get(), popup->bitmaps_stored(),
                           popup->bounds()};
    now.push_back(state);
    if (std::find(popup_textures_sent_.begin(), popup_textures_sent_.end(),
                  state) != popup_textures_sent_.end()) {
      continue;
    }
    content::PageFrame frame;
    if (content::MakeSharedPageFrame(popup->bitmap(), &frame)) {
      painted.emplace_back(std::move(frame), popup->bounds());
    }
  }
  popup_textures_sent_ = std::move(now);
  base::WeakPtr<OffscreenRenderView> alive = weak_factory_.GetWeakPtr();
  for (const auto& [frame, bounds] : painted) {
    if (!alive) {
      return;
    }
    const gfx::Rect size(frame.bitmap.width(), frame.bitmap.height());
    OffscreenTextureFrame texture;
    texture.pixel_format = OffscreenTextureFrame::kPixelFormatBgra;
    texture.coded_size = size.size();
    texture.visible_rect = size;
    texture.content_rect = bounds;
    texture.timestamp =
        (base::TimeTicks::Now() - base::TimeTicks()).InMicroseconds();
    texture.widget_type = OffscreenTextureFrame::kWidgetPopup;
    texture.capture_update_rect = size;
    texture.region_capture_rect = size;
    texture.source_size = size.size();
    texture.frame_count = ++textures_sent_;
    const uint64_t handle = static_cast<uint64_t>(frame.shared_handle);
    for (size_t i = 0; i < texture.shared_texture_handle.size(); ++i) {
      texture.shared_texture_handle[i] =
          static_cast<uint8_t>(handle >> (8 * i));
    }
    // Outside the page's pool: a popup paints rarely.
    texture.release_holder =
        std::make_unique<SharedFrameHolder>(frame.bitmap, base::DoNothing());
    PaintCallback callback = paint_callback_;
    callback.Run(bounds, SkBitmap(), &texture);
  }
}

void OffscreenRenderView::OnTextureReleased(size_t slot) {
  slots_out_[slot] = false;
}

bool OffscreenRenderView::PopupsChanged() {
  std::erase_if(popups_, [](const auto& popup) { return !popup; });
  std::vector<PopupState> now;
  for (const auto& popup : popups_) {
    if (popup->view()) {
      now.push_back({popup.get(), popup->bitmaps_stored(), popup->bounds()});
    }
  }
  return now != composed_popups_;
}

void OffscreenRenderView::Invalidate() {
  Compose(gfx::Rect(0, 0, backing_bitmap_.width(), backing_bitmap_.height()));
}

void OffscreenRenderView::AddPopupProxy(OffscreenPopupProxy* proxy) {
  std::erase_if(popups_, [](const auto& popup) { return !popup; });
  popups_.push_back(proxy->GetWeakPtr());
}

void OffscreenRenderView::Compose(const gfx::Rect& damage) {
  std::erase_if(popups_, [](const auto& popup) { return !popup; });
  composed_popups_.clear();
  for (const auto& popup : popups_) {
    if (popup->view()) {
      composed_popups_.push_back(
          {popup.get(), popup->bitmaps_stored(), popup->bounds()});
    }
  }
  SkBitmap frame = backing_bitmap_;
  gfx::Rect painted = damage;
  if (!popups_.empty() && !backing_bitmap_.drawsNothing()) {
    // The page's frame stays as the renderer painted it.
    frame.reset();
    if (frame.tryAllocN32Pixels(backing_bitmap_.width(),
                                backing_bitmap_.height())) {
      frame.writePixels(backing_bitmap_.pixmap(), 0, 0);
      for (const auto& popup : popups_) {
        if (popup->view() && !popup->bitmap().drawsNothing()) {
          frame.writePixels(popup->bitmap().pixmap(), popup->bounds().x(),
                            popup->bounds().y());
        }
      }
    } else {
      frame = backing_bitmap_;
    }
  }
  // The callback may destroy this view (a listener closing the page).
  PaintCallback callback = paint_callback_;
  callback.Run(painted, frame, nullptr);
}

}  // namespace vireo
