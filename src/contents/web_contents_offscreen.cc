// The web-contents object's offscreen painting: an offscreen contents'
// frames become its paint events.
#include <v8-local-handle.h>
#include <v8-value.h>

#include <memory>
#include <utility>

#include "platform/base/functional/bind.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/gin/arguments.h"
#include "platform/skia/sk_bitmap.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "platform/ui/gfx/image.h"
#include "src/bridge/converters/geometry_converters.h"
#include "src/contents/frame_capture_subscription.h"
#include "src/contents/offscreen_render_view.h"
#include "src/contents/texture_converters.h"
#include "src/contents/web_contents_completions.h"
#include "src/contents/web_contents_surface_names.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/contents/window_relay.h"
#include "src/devtools/web_preferences_holder.h"
#include "src/types/image/native_image_converters.h"

namespace vireo {

namespace surface = web_contents_surface_names;

// Paint frames reach script through a weak pointer to this wrapper, so one that arrives after the
// wrapper is gone is dropped. Contents without a preferences holder paint without a shared
// texture.
void WebContentsWrapper::CreateOffscreenView() {
  WebPreferencesHolder* holder =
      WebPreferencesHolder::FromWebContents(web_contents_);
  offscreen_view_ = std::make_unique<OffscreenRenderView>(
      web_contents_->GetWeakPtr(),
      base::BindRepeating(
          [](base::WeakPtr<WebContentsWrapper> wrapper, const gfx::Rect& damage,
             const SkBitmap& bitmap, OffscreenTextureFrame* texture) {
            if (wrapper) {
              wrapper->EmitPaint(damage, bitmap, texture);
            }
          },
          weak_factory_.GetWeakPtr()),
      holder && holder->offscreen_shared_texture());
}

void WebContentsWrapper::SetOffscreenViewInWindow(bool in_window) {
  // A page view in no window has no size to paint at.
  if (offscreen_view_) {
    offscreen_view_->SetInWindow(in_window);
  }
}

void WebContentsWrapper::EmitPaint(const gfx::Rect& damage,
                                   const SkBitmap& bitmap,
                                   OffscreenTextureFrame* texture) {
  // The call comes from native painting code rather than from script, so the handles made here
  // need a scope of their own, or they would pile up in whichever scope is outside.
  v8::HandleScope handle_scope(isolate_);
  const v8::Local<v8::Value> values[] = {
      ConvertRectToV8(isolate_, damage),
      ConvertImageToV8(isolate_, gfx::Image::CreateFrom1xBitmap(bitmap)),
  };
  // Without a texture the event carries just the damage rectangle and the image. With one, the
  // texture's contents are moved out, so the caller must not use its frame afterwards.
  if (!texture) {
    EmitWithArgs(surface::kPaintEvent, values);
    return;
  }
  // A texture goes with the event; the image beside it is empty.
  EmitWithArgs(
      surface::kPaintEvent, values, surface::kTextureKey,
      ConvertOffscreenSharedTextureToV8(isolate_, std::move(*texture)));
}

// Takes (callback) or (onlyDirty, callback). GetNext consumes the boolean, so the later PeekNext
// sees the callback in both forms: for (true, fn) it sees fn, and for (fn) it also sees fn.
void WebContentsWrapper::BeginFrameSubscription(gin::Arguments* args) {
  bool only_dirty = false;
  if (args->Length() >= 2 && !args->GetNext(&only_dirty)) {
    args->ThrowError();
    return;
  }
  FrameSubscriberCallback callback;
  if (args->Length() < 1 || !ConvertToFrameSubscriberCallback(
                                isolate_, args->PeekNext(), &callback)) {
    args->ThrowError();
    return;
  }
  // Checked after the arguments, so a bad call throws even when the contents are gone, while a
  // good one then does nothing.
  if (!web_contents_) {
    return;
  }
  // Assigning replaces an earlier subscription. The new one is built first and the old one
  // destroyed after it, so for a moment both exist.
  frame_subscription_ = std::make_unique<FrameCaptureSubscription>(
      web_contents_->GetWeakPtr(), only_dirty, std::move(callback));
}

void WebContentsWrapper::EndFrameSubscription() {
  frame_subscription_.reset();
}

void WebContentsWrapper::StartPainting() {
  // Contents that are not painted offscreen have no view, and the call then does nothing.
  if (offscreen_view_) {
    offscreen_view_->SetPainting(true);
  }
}

void WebContentsWrapper::StopPainting() {
  if (offscreen_view_) {
    offscreen_view_->SetPainting(false);
  }
}

bool WebContentsWrapper::IsPainting() {
  return offscreen_view_ && offscreen_view_->IsPainting();
}

void WebContentsWrapper::SetFrameRate(int32_t rate) {
  if (offscreen_view_) {
    offscreen_view_->SetFrameRate(rate);
  }
}

int32_t WebContentsWrapper::GetFrameRate() {
  // Zero stands for "not offscreen", as there is no view to ask.
  return offscreen_view_ ? offscreen_view_->GetFrameRate() : 0;
}

// Offscreen contents repaint through their own view and never reach the window path. Other
// contents need a window: without one the call ends before the frame subscription is touched.
void WebContentsWrapper::Invalidate() {
  if (offscreen_view_) {
    offscreen_view_->Invalidate();
    return;
  }
  WindowRelay* window = owner_window_.get();
  if (!window) {
    return;
  }
  window->Invalidate();
  // The repaint presents the whole page once, unchanged or not.
  if (frame_subscription_) {
    frame_subscription_->DamageWhole();
  }
}

}  // namespace vireo
