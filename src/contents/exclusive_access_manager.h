#ifndef SRC_CONTENTS_EXCLUSIVE_ACCESS_MANAGER_H_
#define SRC_CONTENTS_EXCLUSIVE_ACCESS_MANAGER_H_

namespace content {
class RenderFrameHost;
class WebContents;
}  // namespace content

namespace vireo {

// What the exclusive-access manager asks of the page that owns it.
class ExclusiveAccessContext {
 public:
  // Whether the window that shows the page is full screen (or the page is).
  virtual bool IsFullscreen() const = 0;
  virtual content::WebContents* GetActiveWebContents() = 0;

 protected:
  virtual ~ExclusiveAccessContext() = default;
};

// The page's hold on its window: which contents has tab full screen, and
// whether the pointer or the keyboard is locked for it. UI thread.
class ExclusiveAccessManager {
 public:
  explicit ExclusiveAccessManager(ExclusiveAccessContext* context)
      : context_(context) {}
  ExclusiveAccessManager(const ExclusiveAccessManager&) = delete;
  ExclusiveAccessManager& operator=(const ExclusiveAccessManager&) = delete;

  void EnterTabFullscreen(content::RenderFrameHost* frame);
  void ExitTabFullscreen(content::WebContents* contents);
  // The contents in tab full screen, or null.
  content::WebContents* tab_fullscreen_contents() const {
    return fullscreen_contents_;
  }

  void LockPointer(content::WebContents* contents);
  void LockKeyboard(content::WebContents* contents, bool escape_key_locked);
  bool IsPointerLocked() const { return pointer_locked_; }
  bool IsKeyboardLocked() const { return keyboard_locked_; }
  // The page lost its window: every hold ends.
  void ExitExclusiveAccess();

  ExclusiveAccessContext* context() const { return context_; }

 private:
  ExclusiveAccessContext* const context_;  // Owns this manager.
  content::WebContents* fullscreen_contents_ = nullptr;
  bool pointer_locked_ = false;
  bool keyboard_locked_ = false;
};

}  // namespace vireo

#endif  // SRC_CONTENTS_EXCLUSIVE_ACCESS_MANAGER_H_
