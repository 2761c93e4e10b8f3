#ifndef SRC_CONTENTS_WEB_CONTENTS_WRAPPER_H_
#define SRC_CONTENTS_WEB_CONTENTS_WRAPPER_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/memory/weak_ptr.h"
#include "platform/base/observer_list.h"
#include "platform/content/public/browser/web_contents_delegate.h"
#include "platform/content/public/browser/web_contents_observer.h"
#include "platform/gin/wrapper_info.h"
#include "platform/network/url/gurl.h"
#include "platform/skia/sk_region.h"
#include "src/bridge/wrapped_object_base.h"

namespace gin {
class Arguments;
}

namespace content {
class NavigationHandle;
class WebContents;
}  // namespace content

namespace vireo {

class HostWindow;
class ScriptDictionary;

// Told of a web contents' page title before scripts are.
class WebContentsWrapperObserver {
 public:
  virtual void OnPageTitleUpdated(const std::u16string& /*title*/,
                                  bool /*explicit_set*/) {}

 protected:
  virtual ~WebContentsWrapperObserver() = default;
};

// The script object of one engine web contents: at most one per contents,
// found through a link the contents keeps as user data. It turns the
// engine's loading callbacks into events and loads URLs for scripts. Lives
// on the UI thread.
class WebContentsWrapper : public WrappedObjectBase,
                           public content::WebContentsObserver,
                           public content::WebContentsDelegate {
 public:
  static gin::WrapperInfo kWrapperInfo;

  using Created = std::pair<v8::Local<v8::Object>, WebContentsWrapper*>;

  // The wrapper attached to `web_contents`, or null (also for null).
  static WebContentsWrapper* FindFor(content::WebContents* web_contents);
  // Reuses the attached wrapper or makes one; both members null when no
  // script object could be made.
  static Created GetOrCreateFor(v8::Isolate* isolate,
                                content::WebContents* web_contents);
  // A new engine contents in the default browser context with its own web
  // preferences read from `web_preferences`, owned by its wrapper until
  // `Destroy`; both members null on failure.
  static Created CreateWithNewContents(v8::Isolate* isolate,
                                       const ScriptDictionary& web_preferences);
  // Lets the navigation throttle emit on the wrappers; once at start-up.
  static void InstallNavigationEventEmitter();

  WebContentsWrapper(const WebContentsWrapper&) = delete;
  WebContentsWrapper& operator=(const WebContentsWrapper&) = delete;
  // Detaches from the contents; the script object reads as destroyed.
  ~WebContentsWrapper() override;

  // Not owned; null once the contents is gone.
  content::WebContents* web_contents() const { return web_contents_; }

  // Loads `url` with the script's load options, or emits the load-failure
  // event.
  void LoadUrl(const GURL& url, const ScriptDictionary& options);
  // Emits the navigation event `name` for `navigation`; whether a listener
  // prevented it.
  bool EmitNavigationEvent(std::string_view name,
                           content::NavigationHandle* navigation);
  // The load-failure event with (code, short name, URL, main frame).
  void EmitLoadFailure(int error_code, const std::string& url);
  // The page's draggable region; null before the page declared one.
  const SkRegion* GetDragRegion() const { return drag_region_.get(); }

  // Deletes an owned engine contents; its observers hear it is destroyed.
  void Destroy();
  // Closes the page as its window's close does: asks its before-unload
  // handler when it has one, else destroys it in a later task.
  void ClosePage();
  // The window that shows the page, not owned; the caller clears it before
  // the window goes.
  void AttachToHostWindow(HostWindow* window) { owner_window_ = window; }
  HostWindow* owner_window() const { return owner_window_; }

  void AddObserver(WebContentsWrapperObserver* observer);
  void RemoveObserver(WebContentsWrapperObserver* observer);

  // WrappedObjectBase:
  gin::ObjectTemplateBuilder MakeTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override;

  // content::WebContentsObserver:
  void DidStartLoading() override;
  void DidStartNavigation(content::NavigationHandle* navigation) override;
  void DidRedirectNavigation(content::NavigationHandle* navigation) override;
  void ReadyToCommitNavigation(content::NavigationHandle* navigation) override;
  void NavigationEntryCommitted(
      const content::LoadCommittedDetails& details) override;
  void DidFinishNavigation(content::NavigationHandle* navigation) override;
  void TitleWasSet(content::NavigationEntry* entry) override;
  void DOMContentLoaded(content::RenderFrameHost* frame) override;
  void DidUpdateFaviconUrl(
      content::RenderFrameHost* frame,
      const std::vector<content::FaviconURL>& candidates) override;
  void DidFinishLoad(content::RenderFrameHost* frame, const GURL& url) override;
  void DidFailLoad(content::RenderFrameHost* frame,
                   const GURL& url,
                   int error_code) override;
  void DidStopLoading() override;
  void PrimaryMainFrameRenderProcessGone(
      content::TerminationStatus status) override;
  void WebContentsDestroyed() override;

  // content::WebContentsDelegate:
  void DraggableRegionsChanged(
      const std::vector<content::DraggableRegion>& regions,
      content::WebContents* contents) override;
  void CloseContents(content::WebContents* contents) override;

 private:
  WebContentsWrapper(v8::Isolate* isolate, content::WebContents* web_contents);

  // Emits `name` with a fresh event object and `args`; whether a listener
  // prevented it.
  template <typename... Args>
  bool Emit(std::string_view name, const Args&... args);
  // The three navigation hooks: loads are refused while they emit.
  void EmitGuardedNavigationEvent(std::string_view name,
                                  content::NavigationHandle* navigation);
  void LoadUrlFromScript(gin::Arguments* args);
  std::string GetUrl();
  std::u16string GetTitle();
  bool IsLoading();
  void Stop();

  v8::Isolate* const isolate_;  // Outlives this object.
  content::WebContents* web_contents_;
  std::unique_ptr<content::WebContents> owned_contents_;
  HostWindow* owner_window_ = nullptr;
  bool navigation_allowed_ = true;
  std::unique_ptr<SkRegion> drag_region_;
  base::ObserverList<WebContentsWrapperObserver> observers_;
  base::WeakPtrFactory<WebContentsWrapper> weak_factory_{this};
};

}  // namespace vireo

#endif  // SRC_CONTENTS_WEB_CONTENTS_WRAPPER_H_
