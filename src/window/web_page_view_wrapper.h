#ifndef SRC_WINDOW_WEB_PAGE_VIEW_WRAPPER_H_
#define SRC_WINDOW_WEB_PAGE_VIEW_WRAPPER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "platform/content/public/browser/web_contents_observer.h"
#include "platform/skia/sk_color.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/window/host_window.h"
#include "src/window/view_wrapper.h"

namespace gin {
class Arguments;
}

namespace vireo {

class ViewPageScreen;

// The native side of the script web-page view class: a view that hosts one
// web contents, keeps its script object alive, answers the draggable-region
// hit tests of the window it is in, and destroys the page when it is
// collected. UI thread only.
class WebPageViewWrapper : public ViewWrapper,
                           public content::WebContentsObserver,
                           public HitTestProvider {
 public:
  static gin::WrapperInfo kWrapperInfo;

  using Contents = WebContentsWrapper::Created;

  // Registers the web-page view module's linked binding.
  static void RegisterModule();
  static v8::Local<v8::Function> GetConstructor(v8::Isolate* isolate);
  // The live object of this class behind `value`; null for any other value.
  static WebPageViewWrapper* FromV8(v8::Isolate* isolate,
                                    v8::Local<v8::Value> value);
  // A view hosting the web-contents object `contents`, or a new page made
  // from `web_preferences` when it is empty; (empty, null)
  // on failure, with nothing thrown to the caller.
  static std::pair<v8::Local<v8::Object>, WebPageViewWrapper*> CreateForWindow(
      v8::Isolate* isolate,
      const ScriptDictionary& web_preferences,
      v8::Local<v8::Value> contents);

  WebPageViewWrapper(v8::Isolate* isolate, Contents contents);
  ~WebPageViewWrapper() override;

  // The hosted page's script object and wrapper; (empty, null) once gone.
  Contents GetContentsHandle();

  // HitTestProvider: 2 inside the page's draggable region, else 0.
  int NonClientHitTest(const gfx::Point& point) override;

  // The view's colour, and the page's own background while it is hosted;
  // no colour clears the view's and gives the page its default.
  void SetBackgroundColor(std::optional<SkColor> color);
  // The view's clip, and the page's own corners while it is hosted in a
  // window.
  void SetBorderRadius(int32_t radius);

  // content::WebContentsObserver:
  void WebContentsDestroyed() override;

  // views::ViewObserver:
  void OnViewAddedToWidget(views::View* observed) override;
  void OnViewRemovedFromWidget(views::View* observed) override;

 private:
  static bool Create(gin::Arguments* args);
  static void FillPrototype(v8::Isolate* isolate,
                            v8::Local<v8::ObjectTemplate> prototype);

  v8::Local<v8::Value> GetContentsObject();
  void SetBackgroundColorFromScript(gin::Arguments* args);
  // Rounds the page's corners by the radius, once in a window.
  void ApplyPageCornerRadii();

  v8::Isolate* const isolate_;  // Outlives this object.
  v8::Global<v8::Object> contents_object_;
  WebContentsWrapper* contents_;  // Cleared when the page goes.
  std::optional<int32_t> radius_;
  // Made by a script: its offscreen page paints only while the view is
  // in a window.
  bool sizes_offscreen_page_ = false;
  // The page hears of the window the view is in and its display.
  std::unique_ptr<ViewPageScreen> page_screen_;
};

}  // namespace vireo

#endif  // SRC_WINDOW_WEB_PAGE_VIEW_WRAPPER_H_
