/*
 * Shows a frame's datalist suggestions in a popup over the window its contents belong to. A
 * renderer's endpoint arrives at BindForFrame, which looks up the registry kept as the contents'
 * user data and makes the frame's handler on first need; later calls land directly on that
 * handler, which owns the popup. The registry has to be attached with CreateForWebContents
 * beforehand, since binding makes none. A handler goes with its frame or with the contents, while
 * a committed main-frame navigation only hides the popups.
 */
#include "src/contents/suggestion_handlers.h"

#include <cmath>
#include <utility>

#include "platform/base/strings/utf_string_conversions.h"
#include "platform/content/public/browser/frame_geometry.h"
#include "platform/content/public/browser/navigation_handle.h"
#include "platform/content/public/browser/render_frame_host.h"
#include "platform/content/public/browser/web_contents.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "src/contents/web_contents_wrapper.h"
#include "src/contents/window_relay.h"

namespace vireo {
namespace {

const char kRegistryKey[] = "vireo.suggestion-handlers";

constexpr char kUnequalListsError[] =
    "Suggestion values and labels differ in number";
constexpr char kNonFiniteBoundsError[] = "Suggestion bounds are not finite";

// Keeps order and count, so value i and label i still belong together after conversion.
std::vector<std::u16string> ToUtf16(const std::vector<std::string>& texts) {
  std::vector<std::u16string> out;
  out.reserve(texts.size());
  for (const std::string& text : texts) {
    out.push_back(base::UTF8ToUTF16(text));
  }
  return out;
}

}  // namespace

SuggestionDriverHandler::SuggestionDriverHandler(
    content::RenderFrameHost* frame_host)
    : frame_host_(frame_host) {}

SuggestionDriverHandler::~SuggestionDriverHandler() = default;

void SuggestionDriverHandler::Bind(mojo::PendingAssociatedEndpoint endpoint) {
  // A bound receiver can't be bound again, so the earlier endpoint is let go first.
  receiver_.reset();
  receiver_.Bind(mojo::PendingAssociatedReceiver<mojom::SuggestionDriverIpc>(
      std::move(endpoint)));
}

void SuggestionDriverHandler::PresentSuggestions(
    const mojom::SuggestionBounds& bounds,
    const std::vector<std::string>& values,
    const std::vector<std::string>& labels) {
  // A label is read for every value: unequal lists come from a broken
  // renderer, as do bounds that are no numbers.
  if (values.size() != labels.size()) {
    // Reporting doesn't leave this method, hence the return: 3 values with 2 labels show nothing.
    // Two empty lists pass.
    mojo::ReportBadMessage(kUnequalListsError);
    return;
  }
  if (!std::isfinite(bounds.x) || !std::isfinite(bounds.y) ||
      !std::isfinite(bounds.width) || !std::isfinite(bounds.height)) {
    mojo::ReportBadMessage(kNonFiniteBoundsError);
    return;
  }
  WebContentsWrapper* wrapper = WebContentsWrapper::FindFor(
      content::WebContents::FromRenderFrameHost(frame_host_));
  WindowRelay* window = wrapper ? wrapper->owner_window() : nullptr;
  // A guest shows in its embedder's window.
  for (WebContentsWrapper* at = wrapper ? wrapper->embedder() : nullptr;
       !window && at; at = at->embedder()) {
    window = at->owner_window();
  }
  views::View* parent_view = window ? window->GetContentView() : nullptr;
  if (!parent_view) {
    // With no window to show in, the request is dropped and an earlier popup is left as it was.
    return;
  }
  // No null check is needed: a parent view implies a window, which was found only through a
  // wrapper.
  WebContentsWrapper* embedder = wrapper->embedder();
  const bool offscreen =
      wrapper->IsOffscreenType() || (embedder && embedder->IsOffscreenType());
  // The field's box is in its frame's client area: an iframe's, or a
  // guest's inside its embedder, shows further into the window.
  const gfx::Point origin = content::FrameOriginInOutermostView(frame_host_);
  // Only the position moves. With a frame origin of (40, 100), a box at (10, 20) is placed at (50,
  // 120), its size unchanged.
  mojom::SuggestionBounds placed = bounds;
  placed.x += origin.x();
  placed.y += origin.y();
  popup_.Show(frame_host_, offscreen, parent_view, placed);
  popup_.SetItems(ToUtf16(values), ToUtf16(labels));
  // The offscreen contents takes the popup: the embedder when only it is offscreen, otherwise the
  // wrapper itself.
  if (offscreen && popup_.view() && popup_.view()->offscreen_proxy()) {
    (embedder && !wrapper->IsOffscreenType() ? embedder : wrapper)
        ->AttachOffscreenPopup(popup_.view()->offscreen_proxy());
  }
}

void SuggestionDriverHandler::DismissSuggestions() {
  popup_.Hide();
}

// static
SuggestionHandlerRegistry* SuggestionHandlerRegistry::CreateForWebContents(
    content::WebContents* contents) {
  if (SuggestionHandlerRegistry* existing = FromWebContents(contents)) {
    return existing;
  }
  auto registry = std::make_unique<SuggestionHandlerRegistry>(contents);
  // Taken before the move, which leaves the unique_ptr empty.
  SuggestionHandlerRegistry* raw = registry.get();
  contents->SetUserData(kRegistryKey, std::move(registry));
  return raw;
}

// static
SuggestionHandlerRegistry* SuggestionHandlerRegistry::FromWebContents(
    content::WebContents* contents) {
  // User data is the registry's second base, so the cast may adjust the pointer; it holds only
  // while nothing of another type is stored under this key.
  return contents ? static_cast<SuggestionHandlerRegistry*>(
                        contents->GetUserData(kRegistryKey))
                  : nullptr;
}

// static
void SuggestionHandlerRegistry::BindForFrame(
    content::RenderFrameHost* frame_host,
    mojo::PendingAssociatedEndpoint endpoint) {
  SuggestionHandlerRegistry* registry =
      FromWebContents(content::WebContents::FromRenderFrameHost(frame_host));
  SuggestionDriverHandler* handler =
      registry ? registry->GetOrCreateHandler(frame_host) : nullptr;
  if (handler) {
    handler->Bind(std::move(endpoint));
  }
}

SuggestionHandlerRegistry::SuggestionHandlerRegistry(
    content::WebContents* contents)
    : content::WebContentsObserver(contents), contents_(contents) {}

SuggestionHandlerRegistry::~SuggestionHandlerRegistry() = default;

SuggestionDriverHandler* SuggestionHandlerRegistry::GetOrCreateHandler(
    content::RenderFrameHost* frame_host) {
  // Looked up before the liveness test, so a frame that already has a handler gets it back even
  // when no longer live.
  auto found = handlers_.find(frame_host);
  if (found != handlers_.end()) {
    return found->second.get();
  }
  if (!frame_host || !frame_host->IsRenderFrameLive()) {
    return nullptr;
  }
  auto handler = std::make_unique<SuggestionDriverHandler>(frame_host);
  SuggestionDriverHandler* raw = handler.get();
  handlers_.emplace(frame_host, std::move(handler));
  return raw;
}

void SuggestionHandlerRegistry::DismissAll() {
  for (auto& [frame, handler] : handlers_) {
    handler->popup()->Hide();
  }
}

void SuggestionHandlerRegistry::RenderFrameDeleted(
    content::RenderFrameHost* frame_host) {
  // The handler holds a raw pointer to the frame, so it must go now; a frame that never had one is
  // a no-op.
  handlers_.erase(frame_host);
}

// The popups go while the frames and widgets they hold on to still exist:
// the contents' own data outlives its frames.
void SuggestionHandlerRegistry::WebContentsDestroyed() {
  handlers_.clear();
}

void SuggestionHandlerRegistry::DidFinishNavigation(
    content::NavigationHandle* navigation) {
  // Subframe navigations and those that never commit, such as downloads, leave the popups showing.
  if (navigation->HasCommitted() && navigation->IsInMainFrame()) {
    DismissAll();
  }
}

}  // namespace vireo
