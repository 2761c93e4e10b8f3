#ifndef SRC_EXTENSIONS_APP_EXTENSION_WEB_CONTENTS_OBSERVER_H_
#define SRC_EXTENSIONS_APP_EXTENSION_WEB_CONTENTS_OBSERVER_H_

#include <map>
#include <string>
#include <utility>

#include "platform/base/memory/raw_ptr.h"
#include "platform/base/supports_user_data.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/content/public/browser/web_contents_observer.h"

namespace content {
class RenderFrameHost;
}

namespace vireo {

// The extension side of one web contents, owned by it as user data: it
// records in its context's process map which renderer processes host
// documents of which enabled extension, for as long as they do. UI thread.
class AppExtensionWebContentsObserver : public content::WebContentsObserver,
                                        public base::SupportsUserData::Data {
 public:
  // The observer of `contents`, or null.
  static AppExtensionWebContentsObserver* FromWebContents(
      content::WebContents* contents);

  AppExtensionWebContentsObserver(const AppExtensionWebContentsObserver&) =
      delete;
  AppExtensionWebContentsObserver& operator=(
      const AppExtensionWebContentsObserver&) = delete;
  ~AppExtensionWebContentsObserver() override;

  // Starts watching the contents' frames; once.
  void Initialize();
  bool initialized() const { return initialized_; }

  content::WebContents* contents() const { return contents_; }

  // The extension id a frame's document belongs to; "" for none.
  std::string GetExtensionIdForFrame(content::RenderFrameHost* frame) const;

  // content::WebContentsObserver:
  void RenderFrameCreated(content::RenderFrameHost* frame) override;
  void RenderFrameDeleted(content::RenderFrameHost* frame) override;
  void ReadyToCommitNavigation(content::NavigationHandle* navigation) override;
  void DidFinishNavigation(content::NavigationHandle* navigation) override;
  void WebContentsDestroyed() override;

 private:
  friend void AttachExtensionWebContentsObserver(content::WebContents*);
  explicit AppExtensionWebContentsObserver(content::WebContents* contents);

  // Records `frame` as hosting `url`'s extension, or none.
  void UpdateFrame(content::RenderFrameHost* frame, const GURL& url);
  void ForgetFrame(content::RenderFrameHost* frame);

  raw_ptr<content::WebContents> contents_;
  bool initialized_ = false;
  // Frame -> (extension id, process id) entered in the process map.
  std::map<content::RenderFrameHost*, std::pair<std::string, int>> frames_;
};

// Gives `contents` its observer when it has none, then initialises it.
void AttachExtensionWebContentsObserver(content::WebContents* contents);

}  // namespace vireo

#endif  // SRC_EXTENSIONS_APP_EXTENSION_WEB_CONTENTS_OBSERVER_H_
