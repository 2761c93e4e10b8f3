#ifndef PLATFORM_UI_EVENTS_EVENT_H_
#define PLATFORM_UI_EVENTS_EVENT_H_

#include <cstdint>

#include "platform/ui/events/event_constants.h"
#include "platform/ui/events/keycodes/keyboard_codes.h"
#include "platform/ui/gfx/geometry/point.h"

namespace ui {

enum class EventType {
  kUnknown,
  kKeyPressed,
  kKeyReleased,
  kMousePressed,
  kMouseReleased,
  kMouseMoved,
  kMouseEntered,
  kMouseExited,
  kGestureTapDown,
  kGestureTap,
  kGestureTapCancel,
  kGestureScrollBegin,
  kGestureScrollUpdate,
  kGestureScrollEnd,
  kGestureFlingStart,
  kGestureLongPress,
};

// Mouse buttons among the `EventFlags` bits.
enum MouseEventFlags : int {
  EF_LEFT_MOUSE_BUTTON = 1 << 11,
  EF_MIDDLE_MOUSE_BUTTON = 1 << 12,
  EF_RIGHT_MOUSE_BUTTON = 1 << 13,
};

// An input event of the toolkit: its type, the `EventFlags` held with it
// and when it happened.
class Event {
 public:
  virtual ~Event() = default;

  EventType type() const { return type_; }
  int flags() const { return flags_; }
  int64_t time_stamp() const { return time_stamp_; }
  bool IsKeyEvent() const {
    return type_ == EventType::kKeyPressed || type_ == EventType::kKeyReleased;
  }
  bool IsGestureEvent() const {
    return type_ >= EventType::kGestureTapDown &&
           type_ <= EventType::kGestureLongPress;
  }
  bool IsMouseEvent() const {
    return !IsKeyEvent() && !IsGestureEvent() && type_ != EventType::kUnknown;
  }
  bool IsShiftDown() const { return flags_ & EF_SHIFT_DOWN; }
  bool IsControlDown() const { return flags_ & EF_CONTROL_DOWN; }
  bool IsAltDown() const { return flags_ & EF_ALT_DOWN; }

 protected:
  Event(EventType type, int flags, int64_t time_stamp)
      : type_(type), flags_(flags), time_stamp_(time_stamp) {}

 private:
  EventType type_;
  int flags_;
  int64_t time_stamp_;
};

// A key going down or up, or the character a key produced (`is_char`).
class KeyEvent : public Event {
 public:
  KeyEvent(EventType type,
           KeyboardCode key_code,
           int flags,
           int64_t time_stamp = 0)
      : Event(type, flags, time_stamp), key_code_(key_code) {}
  // A character event: pressed, with the character in `character`.
  static KeyEvent Char(char16_t character, KeyboardCode key_code, int flags);

  KeyboardCode key_code() const { return key_code_; }
  bool is_char() const { return is_char_; }
  char16_t character() const { return character_; }

 private:
  KeyboardCode key_code_;
  bool is_char_ = false;
  char16_t character_ = 0;
};

// A mouse event at `location`, in the coordinates of the view it is given
// to. `changed_button_flags` names the button that went down or up.
class MouseEvent : public Event {
 public:
  MouseEvent(EventType type,
             const gfx::Point& location,
             int flags,
             int changed_button_flags,
             int64_t time_stamp = 0)
      : Event(type, flags, time_stamp),
        location_(location),
        changed_button_flags_(changed_button_flags) {}

  const gfx::Point& location() const { return location_; }
  int changed_button_flags() const { return changed_button_flags_; }
  bool IsOnlyLeftMouseButton() const {
    return (flags() & (EF_LEFT_MOUSE_BUTTON | EF_MIDDLE_MOUSE_BUTTON |
                       EF_RIGHT_MOUSE_BUTTON)) == EF_LEFT_MOUSE_BUTTON;
  }

 private:
  gfx::Point location_;
  int changed_button_flags_;
};

// A touch gesture at `location`, in the coordinates of the view it is
// given to; the view marks the ones it acts on handled.
class GestureEvent : public Event {
 public:
  GestureEvent(EventType type,
               const gfx::Point& location,
               int64_t time_stamp = 0)
      : Event(type, 0, time_stamp), location_(location) {}

  const gfx::Point& location() const { return location_; }
  bool handled() const { return handled_; }
  void SetHandled() { handled_ = true; }

 private:
  gfx::Point location_;
  bool handled_ = false;
};

inline KeyEvent KeyEvent::Char(char16_t character,
                               KeyboardCode key_code,
                               int flags) {
  KeyEvent event(EventType::kKeyPressed, key_code, flags);
  event.is_char_ = true;
  event.character_ = character;
  return event;
}

}  // namespace ui

#endif  // PLATFORM_UI_EVENTS_EVENT_H_
