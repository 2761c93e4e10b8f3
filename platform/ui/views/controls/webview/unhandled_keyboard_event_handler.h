#ifndef PLATFORM_UI_VIEWS_CONTROLS_WEBVIEW_UNHANDLED_KEYBOARD_EVENT_HANDLER_H_
#define PLATFORM_UI_VIEWS_CONTROLS_WEBVIEW_UNHANDLED_KEYBOARD_EVENT_HANDLER_H_

namespace ui {
class KeyEvent;
}  // namespace ui

namespace views {

class FocusManager;

// Gives a key a page left unhandled to a window's accelerators. A key
// press an accelerator took also swallows the character it produces next.
// One per window; UI thread only.
class UnhandledKeyboardEventHandler {
 public:
  UnhandledKeyboardEventHandler();
  UnhandledKeyboardEventHandler(const UnhandledKeyboardEventHandler&) = delete;
  UnhandledKeyboardEventHandler& operator=(
      const UnhandledKeyboardEventHandler&) = delete;
  ~UnhandledKeyboardEventHandler();

  // True when the key was handled (an accelerator ran, or it is the
  // character of one). `focus_manager` may be null: nothing is handled.
  bool HandleKeyboardEvent(const ui::KeyEvent& event,
                           FocusManager* focus_manager);

 private:
  bool ignore_next_char_event_ = false;
};

}  // namespace views

#endif  // PLATFORM_UI_VIEWS_CONTROLS_WEBVIEW_UNHANDLED_KEYBOARD_EVENT_HANDLER_H_
