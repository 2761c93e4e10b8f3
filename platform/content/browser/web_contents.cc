#include "platform/content/public/browser/web_contents.h"

#include <map>
#include <utility>

#include "platform/base/no_destructor.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents_delegate.h"

namespace content {
namespace {

// Frames by their global ids; touched only on the UI thread.
std::map<std::pair<int, int>, WebContents*>& GetFrameOwners() {
  static base::NoDestructor<std::map<std::pair<int, int>, WebContents*>> owners;
  return *owners;
}

}  // namespace

WebContents::WebContents() = default;

WebContents::~WebContents() {
  NotifyDestroyed();
  std::erase_if(GetFrameOwners(),
                [this](const auto& entry) { return entry.second == this; });
}

void WebContents::NotifyDestroyed() {
  for (WebContentsObserver& observer : observers_) {
    observer.WebContentsDestroyed();
    observer.web_contents_ = nullptr;
    observers_.RemoveObserver(&observer);
  }
}

const GURL& WebContents::GetLastCommittedURL() const {
  static const base::NoDestructor<GURL> empty;
  return *empty;
}

void WebContents::OnDraggableRegions(
    RenderFrameHost* /*frame*/,
    const std::vector<DraggableRegion>& regions) {
  if (delegate_) {
    delegate_->DraggableRegionsChanged(regions, this);
  }
}

// static
WebContents* WebContents::FromRenderFrameHost(RenderFrameHost* frame) {
  if (!frame) {
    return nullptr;
  }
  auto it = GetFrameOwners().find(frame->GetGlobalId());
  return it == GetFrameOwners().end() ? nullptr : it->second;
}

void WebContents::AttachFrame(RenderFrameHost* frame) {
  GetFrameOwners()[frame->GetGlobalId()] = this;
}

void WebContents::DetachFrame(RenderFrameHost* frame) {
  GetFrameOwners().erase(frame->GetGlobalId());
}

}  // namespace content
