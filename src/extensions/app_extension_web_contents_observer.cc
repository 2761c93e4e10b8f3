/*
 * Mirrors the extension documents of one web contents into the process map, frame by frame.
 * Navigation callbacks call UpdateFrame, which swaps a frame's old entry for a new one, while
 * frame deletion and teardown call ForgetFrame. Both keep frames_ and the map in step: an entry is
 * stored right after its pair is inserted, and the same pair is removed once the entry is erased.
 * Nothing is observed until Initialize has run, which AttachExtensionWebContentsObserver sees to.
 */
#include "src/extensions/app_extension_web_contents_observer.h"

#include <memory>

#include "platform/content/public/browser/navigation_handle.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/render_process_host.h"
#include "platform/extensions/browser/extension_registry.h"
#include "platform/extensions/browser/process_map.h"
#include "src/common/url_constants.h"

namespace vireo {

namespace {

// The address of this variable is the user data key; its value is not read.
const char kObserverKey = 0;

}  // namespace

// static
AppExtensionWebContentsObserver*
AppExtensionWebContentsObserver::FromWebContents(
    content::WebContents* contents) {
  // The cast holds because AttachExtensionWebContentsObserver stores this type under the key.
  return contents ? static_cast<AppExtensionWebContentsObserver*>(
                        contents->GetUserData(&kObserverKey))
                  : nullptr;
}

void AttachExtensionWebContentsObserver(content::WebContents* contents) {
  if (!contents) {
    return;
  }
  AppExtensionWebContentsObserver* observer =
      AppExtensionWebContentsObserver::FromWebContents(contents);
  if (!observer) {
    // The constructor is private and open to this friend function, so std::make_unique could not
    // call it.
    auto created = std::unique_ptr<AppExtensionWebContentsObserver>(
        new AppExtensionWebContentsObserver(contents));
    // The raw pointer is taken before the move, which leaves `created` null.
    observer = created.get();
    contents->SetUserData(&kObserverKey, std::move(created));
  }
  observer->Initialize();
}

AppExtensionWebContentsObserver::AppExtensionWebContentsObserver(
    content::WebContents* contents)
    : contents_(contents) {}

AppExtensionWebContentsObserver::~AppExtensionWebContentsObserver() {
  // Covers an observer deleted before its contents; if the notification already came, frames_ is
  // empty and the loop does nothing.
  WebContentsDestroyed();
}

void AppExtensionWebContentsObserver::Initialize() {
  if (initialized_) {
    return;
  }
  initialized_ = true;
  Observe(contents_);
  // The main frame may have committed a document before the observer was attached, so it is
  // recorded from its last URL.
  if (content::RenderFrameHost* main = contents_->GetPrimaryMainFrame()) {
    UpdateFrame(main, main->GetLastCommittedURL());
  }
}

std::string AppExtensionWebContentsObserver::GetExtensionIdForFrame(
    content::RenderFrameHost* frame) const {
  auto it = frames_.find(frame);
  return it == frames_.end() ? std::string() : it->second.first;
}

void AppExtensionWebContentsObserver::RenderFrameCreated(
    content::RenderFrameHost* /*frame*/) {}

void AppExtensionWebContentsObserver::RenderFrameDeleted(
    content::RenderFrameHost* frame) {
  // The keys are raw frame pointers, so the entry must go before the frame does.
  ForgetFrame(frame);
}

void AppExtensionWebContentsObserver::ReadyToCommitNavigation(
    content::NavigationHandle* navigation) {
  // The process is granted before the document runs in it.
  UpdateFrame(navigation->GetRenderFrameHost(), navigation->GetURL());
}

void AppExtensionWebContentsObserver::DidFinishNavigation(
    content::NavigationHandle* navigation) {
  content::RenderFrameHost* frame = navigation->GetRenderFrameHost();
  if (!frame || !navigation->HasCommitted()) {
    return;
  }
  // An error page shown for an extension's URL is not that extension's document. The empty GURL
  // matches no scheme, so UpdateFrame drops what ReadyToCommitNavigation may have entered.
  UpdateFrame(
      frame, navigation->IsErrorPage() ? GURL() : frame->GetLastCommittedURL());
}

void AppExtensionWebContentsObserver::WebContentsDestroyed() {
  // ForgetFrame erases the entry it is given, so the loop starts from begin() each time instead of
  // holding an iterator.
  while (!frames_.empty()) {
    ForgetFrame(frames_.begin()->first);
  }
  Observe(nullptr);
}

void AppExtensionWebContentsObserver::UpdateFrame(
    content::RenderFrameHost* frame,
    const GURL& url) {
  if (!frame) {
    return;
  }
  std::string id;
  content::BrowserContext* context = contents_->GetBrowserContext();
  if (url.SchemeIs(kRuntimeScheme)) {
    extensions::ExtensionRegistry* registry =
        extensions::ExtensionRegistry::Get(context);
    if (registry && registry->enabled_extension(url.host())) {
      id = url.host();
    }
  }
  int process_id = frame->GetProcess()->GetID();
  auto it = frames_.find(frame);
  // A frame recorded as ("abc", 7) that stays with "abc" in process 7 ends here; if it moves to
  // process 9, ("abc", 7) is removed and ("abc", 9) inserted.
  if (it != frames_.end() && it->second == std::make_pair(id, process_id)) {
    return;
  }
  ForgetFrame(frame);
  if (id.empty()) {
    return;
  }
  // Without a process map nothing is stored, so ForgetFrame does not later remove a pair that was
  // never inserted.
  if (extensions::ProcessMap* map = extensions::ProcessMap::Get(context)) {
    map->Insert(id, process_id);
    frames_[frame] = {id, process_id};
  }
}

void AppExtensionWebContentsObserver::ForgetFrame(
    content::RenderFrameHost* frame) {
  auto it = frames_.find(frame);
  if (it == frames_.end()) {
    return;
  }
  // The pair is copied out because erasing the entry destroys it, and Remove still needs both
  // values.
  auto [id, process_id] = it->second;
  frames_.erase(it);
  if (extensions::ProcessMap* map =
          extensions::ProcessMap::Get(contents_->GetBrowserContext())) {
    map->Remove(id, process_id);
  }
}

}  // namespace vireo
