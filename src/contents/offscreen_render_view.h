#ifndef SRC_CONTENTS_OFFSCREEN_RENDER_VIEW_H_
#define SRC_CONTENTS_OFFSCREEN_RENDER_VIEW_H_

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/functional/callback.h"
#include "platform/base/memory/weak_ptr.h"
#include "platform/base/time/time.h"
#include "platform/content/public/browser/page_surface.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "src/contents/offscreen_capture_consumer.h"
#include "src/contents/offscreen_popup_proxy.h"
#include "src/contents/offscreen_texture_frame.h"

namespace content {
class WebContents;
}  // namespace content

namespace vireo {

// The view of a contents rendered without a window: at every begin-frame
// of its rate it has the renderer paint the page and hands each frame that
// changed, with its damage in pixels (what differs from the last frame;
// the whole frame after a resize, a navigation or a restart), to one paint
// callback. With shared textures each changed frame comes whole in shared
// memory and reaches the callback as a texture (an empty bitmap beside
// it), never copied. The regions are a pool of four, each painted again
// only once the texture in it was released: at most four unreleased
// textures are out at once. Where the engine composites on the GPU, the
// view also drives its frame sink's capturer (started with painting, paced
// by the rate); frames still come from the view's own requests.
// UI thread.
class OffscreenRenderView {
 public:
  // `texture` is null for a bitmap frame; the callee may take its holder.
  using PaintCallback =
      base::RepeatingCallback<void(const gfx::Rect& damage,
                                   const SkBitmap& bitmap,
                                   OffscreenTextureFrame* texture)>;

  // The fastest rate without shared textures, and with them.
  static constexpr int32_t kMaximumFrameRate = 240;
  static constexpr int32_t kMaximumSharedFrameRate = 1'000'000;
  // Textures that may be out unreleased before frames stall.
  static constexpr int kTexturePoolSize = 4;
  static constexpr int32_t kMinimumFrameRate = 1;
  static constexpr int32_t kDefaultFrameRate = 60;
  static constexpr int64_t kMicrosecondsPerSecond = 1'000'000;

  OffscreenRenderView(base::WeakPtr<content::WebContents> contents,
                      PaintCallback paint_callback,
                      bool use_shared_texture = false);
  OffscreenRenderView(const OffscreenRenderView&) = delete;
  OffscreenRenderView& operator=(const OffscreenRenderView&) = delete;
  ~OffscreenRenderView();

  void SetPainting(bool painting);
  bool IsPainting() const { return painting_; }
  // Clamped to 1..240 (1..1,000,000 with shared textures); the
  // begin-frames follow at once.
  void SetFrameRate(int32_t rate);
  int32_t GetFrameRate() const { return frame_rate_; }
  // Microseconds between begin-frames (the compositor's vsync).
  int64_t frame_period() const { return frame_period_; }
  // Delivers the last frame again, the whole view as damage.
  void Invalidate();
  // The next frame counts as damaged whole.
  void DamageWhole() { damage_whole_ = true; }
  // The pixel size of the frames asked for now: the view's size at the
  // display's scale; empty outside a window.
  gfx::Size OutputSize() const;
  // One begin-frame: asks the renderer for a frame unless one is on its
  // way. Driven by the timer; tests call it under mock time too.
  void OnBeginFrame();
  int64_t begin_frame_count() const { return begin_frame_count_; }
  // How a frame is asked of the page: `content::CopyPageFrame` unless a
  // test stands in for the renderer.
  using FrameCopier =
      base::RepeatingCallback<bool(content::RenderFrameHost* frame,
                                   const gfx::Size& output,
                                   double zoom,
                                   uint32_t damage_key,
                                   bool shared,
                                   uint32_t slot,
                                   content::PageFrameCallback callback)>;
  void SetFrameCopierForTesting(FrameCopier copier) {
    frame_copier_ = std::move(copier);
  }
  // A popup of the page drawn over each frame at its bounds while it lives.
  void AddPopupProxy(OffscreenPopupProxy* proxy);
  // Whether a window shows the page (true until told): in none, frames
  // have no pixels.
  void SetInWindow(bool in_window) { in_window_ = in_window; }
  bool use_shared_texture() const { return use_shared_texture_; }
  // Null where the engine composites in software.
  const OffscreenCaptureConsumer* video_consumer() const {
    return video_consumer_.get();
  }
  // Textures handed out and not yet given back.
  int textures_out() const {
    return static_cast<int>(
        std::count(slots_out_.begin(), slots_out_.end(), true));
  }

 private:
  void RestartBeginFrames();
  void ScheduleBeginFrame();
  void OnFrameReceived(const content::PageFrame& frame);
  void OnSharedFrame(const content::PageFrame& frame);
  void OnTextureReleased(size_t slot);
  void Compose(const gfx::Rect& damage);
  // True when a popup came, went, moved or painted since the last frame.
  bool PopupsChanged();
  // With shared textures popups are not laid over the page's frames: each
  // that came, moved or painted since the last frame is a texture of its
  // own, of the popup widget type, its content rectangle where it shows.
  void SendPopupTextures();

  struct PopupState {
    const OffscreenPopupProxy* proxy = nullptr;
    int bitmaps_stored = 0;
    gfx::Rect bounds;
    bool operator==(const PopupState&) const = default;
  };

  base::WeakPtr<content::WebContents> contents_;
  PaintCallback paint_callback_;
  FrameCopier frame_copier_;
  bool in_window_ = true;
  const bool use_shared_texture_;
  // The pool's regions whose texture is out; a frame is painted into one
  // that is not.
  std::array<bool, kTexturePoolSize> slots_out_ = {};
  // The region the frame on its way is painted into.
  size_t frame_slot_ = 0;
  int64_t textures_sent_ = 0;
  int32_t frame_rate_ = kDefaultFrameRate;
  int64_t frame_period_ = kMicrosecondsPerSecond / kDefaultFrameRate;
  bool painting_ = true;
  bool frame_pending_ = false;
  bool damage_whole_ = true;
  // Names this view's stream of frames to the renderer.
  const uint32_t damage_key_;
  std::vector<PopupState> composed_popups_;
  std::vector<PopupState> popup_textures_sent_;
  // The last copy asked for; only its answer ends the wait.
  uint64_t last_request_ = 0;
  int64_t begin_frame_count_ = 0;
  SkBitmap backing_bitmap_;
  std::vector<base::WeakPtr<OffscreenPopupProxy>> popups_;
  base::TimeTicks next_begin_frame_;
  std::unique_ptr<OffscreenCaptureConsumer> video_consumer_;
  base::WeakPtrFactory<OffscreenRenderView> begin_frame_factory_{this};
  base::WeakPtrFactory<OffscreenRenderView> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_CONTENTS_OFFSCREEN_RENDER_VIEW_H_
