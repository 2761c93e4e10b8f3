#ifndef SRC_CONTENTS_WINDOW_RELAY_H_
#define SRC_CONTENTS_WINDOW_RELAY_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include "platform/win/windows_types.h"

namespace content {
class WebContents;
}  // namespace content
namespace input {
struct NativeWebKeyboardEvent;
}  // namespace input
namespace views {
class View;
}  // namespace views

namespace vireo {

// Whether a page shown in a window lets the window's compositor slow down
// in the background.
class ThrottlingSource {
 public:
  virtual bool AllowsThrottling() const = 0;

 protected:
  virtual ~ThrottlingSource() = default;
};

// What a contents asks of the window that shows it. Windows sit above
// contents, so a contents reaches its window only through this relay, which
// the host window implements; the contents holds it weakly, so a window that
// went reads as none. UI thread only.
class WindowRelay {
 public:
  virtual void SetFullScreen(bool full_screen) = 0;
  virtual bool IsFullscreen() const = 0;
  virtual bool IsActive() const = 0;
  // Raises the window and gives it the focus.
  virtual void Activate() {}
  // Tell the window's observers that its page entered or left full screen.
  virtual void NotifyEnterHtmlFullScreen() = 0;
  virtual void NotifyLeaveHtmlFullScreen() = 0;
  // The window slows down in the background only while every source it
  // shows allows it; a source leaves before it goes.
  virtual void AddThrottlingSource(ThrottlingSource* source) = 0;
  virtual void RemoveThrottlingSource(ThrottlingSource* source) = 0;
  // A source's answer changed.
  virtual void RecomputeThrottling() = 0;
  // A key event the page in `source` left unhandled: the window's menu
  // accelerators and menu bar keys may take it.
  virtual void HandleKeyboardEvent(
      content::WebContents* source,
      const input::NativeWebKeyboardEvent& event) = 0;
  // The window's native handle, which owns the dialogs its pages cause.
  virtual HWND GetAcceleratedWidget() const = 0;
  // Repaints the whole window.
  virtual void Invalidate() = 0;
  // The view that shows the window's pages, which popups of pages belong
  // to; null when there is none.
  virtual views::View* GetContentView() const { return nullptr; }
  // Whether the window hides its title bar and draws its controls over
  // its pages instead.
  virtual bool HasTitleBarOverlay() const { return false; }
  // The window's script object; empty when it has none (any more).
  virtual v8::Local<v8::Object> GetScriptObject(v8::Isolate* isolate) = 0;

 protected:
  virtual ~WindowRelay() = default;
};

}  // namespace vireo

#endif  // SRC_CONTENTS_WINDOW_RELAY_H_
