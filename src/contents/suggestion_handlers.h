#ifndef SRC_CONTENTS_SUGGESTION_HANDLERS_H_
#define SRC_CONTENTS_SUGGESTION_HANDLERS_H_

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/supports_user_data.h"
#include "platform/content/public/browser/web_contents_observer.h"
#include "platform/mojo/bindings/associated.h"
#include "platform/mojo/bindings/pending.h"
#include "src/common/mojom/suggestion_ipc.h"
#include "src/contents/datalist_popup.h"

namespace content {
class RenderFrameHost;
class WebContents;
}  // namespace content

namespace vireo {

// The browser end of one frame's datalist suggestions: shows them in the
// frame's popup in the window of its contents. UI thread.
class SuggestionDriverHandler : public mojom::SuggestionDriverIpc {
 public:
  explicit SuggestionDriverHandler(content::RenderFrameHost* frame_host);
  SuggestionDriverHandler(const SuggestionDriverHandler&) = delete;
  SuggestionDriverHandler& operator=(const SuggestionDriverHandler&) = delete;
  ~SuggestionDriverHandler() override;

  // Replaces an earlier binding.
  void Bind(mojo::PendingAssociatedEndpoint endpoint);

  // mojom::SuggestionDriverIpc:
  void PresentSuggestions(const mojom::SuggestionBounds& bounds,
                          const std::vector<std::string>& values,
                          const std::vector<std::string>& labels) override;
  void DismissSuggestions() override;

  DatalistPopup* popup() { return &popup_; }

 private:
  content::RenderFrameHost* const frame_host_;  // Outlives the handler.
  DatalistPopup popup_;
  mojo::AssociatedReceiver<mojom::SuggestionDriverIpc> receiver_{this};
};

// The suggestion handlers of one contents' frames, kept with the contents.
class SuggestionHandlerRegistry : public content::WebContentsObserver,
                                  public base::SupportsUserData::Data {
 public:
  // Attaches one to `contents` unless it has one; returns it.
  static SuggestionHandlerRegistry* CreateForWebContents(
      content::WebContents* contents);
  static SuggestionHandlerRegistry* FromWebContents(
      content::WebContents* contents);
  // The frame binder of the driver interface: a frame without a registry
  // or no longer live has its end dropped.
  static void BindForFrame(content::RenderFrameHost* frame_host,
                           mojo::PendingAssociatedEndpoint endpoint);

  explicit SuggestionHandlerRegistry(content::WebContents* contents);
  SuggestionHandlerRegistry(const SuggestionHandlerRegistry&) = delete;
  SuggestionHandlerRegistry& operator=(const SuggestionHandlerRegistry&) =
      delete;
  ~SuggestionHandlerRegistry() override;

  // Null for a frame whose renderer side is gone.
  SuggestionDriverHandler* GetOrCreateHandler(
      content::RenderFrameHost* frame_host);
  // Hides every frame's popup; the handlers stay.
  void DismissAll();

  // content::WebContentsObserver:
  void RenderFrameDeleted(content::RenderFrameHost* frame_host) override;
  void DidFinishNavigation(content::NavigationHandle* navigation) override;
  void WebContentsDestroyed() override;

 private:
  content::WebContents* const contents_;
  std::unordered_map<content::RenderFrameHost*,
                     std::unique_ptr<SuggestionDriverHandler>>
      handlers_;
};

#if defined(VIREO_TESTING)
// The "datalist_test" controls of the main script.
void RegisterDatalistTestingModule();
#endif

}  // namespace vireo

#endif  // SRC_CONTENTS_SUGGESTION_HANDLERS_H_
