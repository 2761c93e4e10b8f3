/*
 * Keeps the record of which contents holds tab full screen and whether the pointer and keyboard
 * are locked; the methods change this state alone and ask nothing of the window.
 */
#include "src/contents/exclusive_access_manager.h"

#include "platform/content/public/browser/web_contents.h"

namespace vireo {

void ExclusiveAccessManager::EnterTabFullscreen(
    content::RenderFrameHost* frame) {
  content::WebContents* contents =
      content::WebContents::FromRenderFrameHost(frame);
  // A frame that maps to no contents counts as the active one's.
  fullscreen_contents_ = contents ? contents : context_->GetActiveWebContents();
}

void ExclusiveAccessManager::ExitTabFullscreen(content::WebContents* contents) {
  // Null ends the hold whoever has it; another contents' exit leaves it alone.
  if (!contents || contents == fullscreen_contents_) {
    fullscreen_contents_ = nullptr;
  }
}

void ExclusiveAccessManager::LockPointer(content::WebContents* /*contents*/) {
  pointer_locked_ = true;
}

void ExclusiveAccessManager::LockKeyboard(content::WebContents* /*contents*/,
                                          bool /*escape_key_locked*/) {
  keyboard_locked_ = true;
}

void ExclusiveAccessManager::ExitExclusiveAccess() {
  fullscreen_contents_ = nullptr;
  pointer_locked_ = false;
  keyboard_locked_ = false;
}

}  // namespace vireo
