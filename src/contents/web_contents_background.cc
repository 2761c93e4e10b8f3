#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_widget_host_view.h"
#include "platform/content/public/browser/web_contents.h"
#include "src/contents/frame_wrapper.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/devtools/web_preferences_holder.h"

namespace vireo {
namespace {

// What a page paints behind its own background when nobody chose: a view's
// page lets what lies below show through, every other page is white.
constexpr SkColor kPageViewDefaultBackground = 0x00000000;
constexpr SkColor kDefaultBackground = 0xFFFFFFFF;

}  // namespace

void WebContentsWrapper::SetUpFrame(content::RenderFrameHost* frame) {
  // The colour is the contents' own, so a contents without widgets (an
  // offscreen one) paints over it too.
  if (WebPreferencesHolder* holder =
          frame && web_contents_
              ? WebPreferencesHolder::FromWebContents(web_contents_)
              : nullptr) {
    SetBackgroundColor(holder->background_color());
  }
  content::RenderWidgetHostView* view = frame ? frame->GetView() : nullptr;
  if (!view) {
    return;
  }
  if (!background_throttling_) {
    if (content::RenderViewHost* view_host = frame->GetRenderViewHost()) {
      view_host->SetSchedulerThrottling(false);
    }
  }
  view->GetRenderWidgetHost()->SetKeepVisible(!background_throttling_);
  if (FrameWrapper* frame_object = FrameWrapper::FindByToken(frame)) {
    frame_object->ConnectRendererChannel();
  }
}

void WebContentsWrapper::OnBackgroundColorChanged() {
  std::optional<uint32_t> color =
      web_contents_ ? web_contents_->GetBackgroundColor() : std::nullopt;
  content::RenderFrameHost* main =
      web_contents_ ? web_contents_->GetPrimaryMainFrame() : nullptr;
  content::RenderWidgetHostView* view = main ? main->GetView() : nullptr;
  if (color && view) {
    view->SetContentBackgroundColor(*color);
  }
}

void WebContentsWrapper::SetBackgroundColor(std::optional<SkColor> color) {
  const SkColor chosen =
      color.value_or(kind_ == Kind::kPageView ? kPageViewDefaultBackground
                                              : kDefaultBackground);
  if (content::WebContents* contents = web_contents()) {
    contents->SetPageBaseBackgroundColor(chosen);
  }
}

}  // namespace vireo
