// What a sandboxed document's windows may still do: the renderer's side
// of checks the browser makes again by the flags it gave the document.

#include <string>

#include "platform/blink/public/common/frame/sandbox_flags.h"
#include "platform/blink/renderer/page_document.h"
#include "platform/blink/renderer/page_windows.h"
#include "platform/blink/renderer/web_local_frame.h"

namespace blink {

bool PageWindows::SandboxAllowsNavigating(WebLocalFrame* local,
                                          int32_t remote) const {
  if (!frame_->IsSandboxed(WebSandboxFlags::kNavigation)) {
    return true;
  }
  // Its own frame and the frames inside it (another renderer's children
  // are named by their places, below zero).
  if (local) {
    for (WebLocalFrame* at = local; at; at = at->Parent()) {
      if (at == frame_) {
        return true;
      }
    }
  } else if (remote < 0) {
    return true;
  }
  WebLocalFrame* top = frame_;
  while (top->Parent()) {
    top = top->Parent();
  }
  const bool to_top = local ? (local == top && local->IsMainFrame())
                            : (remote != 0 && remote == top_id_);
  if (to_top &&
      (!frame_->IsSandboxed(WebSandboxFlags::kTopNavigation) ||
       (!frame_->IsSandboxed(WebSandboxFlags::kTopNavigationByUserActivation) &&
        frame_->HasTransientUserActivation()))) {
    return true;
  }
  frame_->AddConsoleMessage(
      ConsoleMessageLevel::kError,
      to_top ? "Unsafe attempt to initiate navigation of the top-level window "
               "from frame with URL '" +
                   frame_->GetDocumentUrl().spec() +
                   "'. The frame attempting navigation of the top-level "
                   "window is sandboxed, but the flag of "
                   "'allow-top-navigation' or "
                   "'allow-top-navigation-by-user-activation' is not set."
             : "Unsafe attempt to initiate navigation from frame with URL '" +
                   frame_->GetDocumentUrl().spec() +
                   "'. The frame attempting navigation is sandboxed, and is "
                   "therefore disallowed from navigating its ancestors.",
      0, std::string());
  return false;
}

}  // namespace blink
