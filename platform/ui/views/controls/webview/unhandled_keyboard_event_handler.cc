/*
 * Offers keys to the focus manager and remembers, in one flag, that a press was taken, so the
 * character event following it is reported as handled.
 */
#include "platform/ui/views/controls/webview/unhandled_keyboard_event_handler.h"

#include "platform/ui/events/event.h"
#include "platform/ui/views/focus/focus_manager.h"

namespace views {

UnhandledKeyboardEventHandler::UnhandledKeyboardEventHandler() = default;

UnhandledKeyboardEventHandler::~UnhandledKeyboardEventHandler() = default;

bool UnhandledKeyboardEventHandler::HandleKeyboardEvent(
    const ui::KeyEvent& event,
    FocusManager* focus_manager) {
  if (!focus_manager) {
    return false;
  }
  if (event.is_char()) {
    const bool ignore = ignore_next_char_event_;
    ignore_next_char_event_ = false;
    return ignore;
  }
  // A press may produce no character; clearing here keeps its leftover flag from swallowing the
  // character of a later key.
  ignore_next_char_event_ = false;
  // True from the focus manager means it left the key alone.
  if (focus_manager->OnKeyEvent(event)) {
    return false;
  }
  if (event.type() == ui::EventType::kKeyPressed) {
    ignore_next_char_event_ = true;
  }
  return true;
}

}  // namespace views
