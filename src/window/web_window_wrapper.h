#ifndef SRC_WINDOW_WEB_WINDOW_WRAPPER_H_
#define SRC_WINDOW_WEB_WINDOW_WRAPPER_H_

#include <v8-isolate.h>
#include <v8-persistent-handle.h>

#include <memory>
#include <string>

#include "platform/base/memory/weak_ptr.h"
#include "platform/content/public/browser/web_contents_observer.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/window/page_screen_reporter.h"
#include "src/window/window_wrapper.h"

namespace gin {
class Arguments;
}

namespace vireo {

// The native side of the script web window class: a window whose page is a
// web-page view. The page title becomes the window title unless a listener
// prevents it, and the window closes with its children when the page's
// contents is destroyed. UI thread only.
class WebWindowWrapper : public WindowWrapper,
                         public content::WebContentsObserver,
                         public WebContentsWrapperObserver {
 public:
  static gin::WrapperInfo kWrapperInfo;

  // Registers the web window module's linked binding.
  static void RegisterModule();
  static v8::Local<v8::Function> GetConstructor(v8::Isolate* isolate);
  // The live object of this class behind `value`; null for any other value.
  static WebWindowWrapper* FromV8(v8::Isolate* isolate,
                                  v8::Local<v8::Value> value);

  ~WebWindowWrapper() override;

  // WebContentsWrapperObserver:
  void OnPageTitleUpdated(const std::u16string& title,
                          bool explicit_set) override;
  void OnBoundsRequested(const gfx::Rect& bounds) override;
  // A click in the page hides a menu bar that Alt showed.
  void OnPageMouseDown() override;

  // WindowWrapper: the page is shown and focused with its window; an
  // offscreen page takes focus itself.
  void Focus() override;
  void Blur() override;
  void Show() override;
  void ShowInactive() override;

  // HostWindowObserver:
  void OnClosing(bool* prevent) override;
  void OnBlur() override;
  void OnFocus() override;
  void OnHide() override;
  void OnMinimize() override;
  void OnRestore() override;
  void OnResize() override;
  void OnMove() override;
  void OnOverlayRectChanged(const std::optional<gfx::Rect>& overlay) override;
  // The page goes with its window, before the window's destroy returns.
  void OnWindowDestroyed() override;

  // content::WebContentsObserver:
  void BeforeUnloadDialogCancelled() override;
  void WebContentsDestroyed() override;

 private:
  WebWindowWrapper(v8::Isolate* isolate, const ScriptDictionary& options);

  static bool Create(gin::Arguments* args);
  static void FillPrototype(v8::Isolate* isolate,
                            v8::Local<v8::ObjectTemplate> prototype);

  v8::Local<v8::Value> GetWebContents();
  // The page's own focus; nothing (or false) once the page is gone.
  void FocusPage();
  void BlurPage();
  bool IsPageFocused();
  content::WebContents* page() const {
    return contents_ ? contents_->web_contents() : nullptr;
  }
  void CloseChildrenAndSelf();
  // Destroys the page this window still holds, if any.
  void DestroyPage();
  // Tells the page where the window is and on which display.
  void ReportPageScreen();

  v8::Isolate* const isolate_;  // Outlives this object.
  v8::Global<v8::Object> contents_object_;
  v8::Global<v8::Object> page_view_;
  WebContentsWrapper* contents_ = nullptr;  // Cleared when the page goes.
  std::unique_ptr<PageScreenReporter> screen_reporter_;
  base::WeakPtrFactory<WebWindowWrapper> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_WINDOW_WEB_WINDOW_WRAPPER_H_
