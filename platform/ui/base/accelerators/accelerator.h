#ifndef PLATFORM_UI_BASE_ACCELERATORS_ACCELERATOR_H_
#define PLATFORM_UI_BASE_ACCELERATORS_ACCELERATOR_H_

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ui/events/event_constants.h"
#include "platform/ui/events/keycodes/keyboard_codes.h"

namespace ui {

class KeyEvent;

// A key with the modifiers held with it (`EventFlags`). Two accelerators are
// the same key when key code, key state and the modifier bits 0x7e agree; the
// shifted character, time stamp and other flag bits take no part.
class Accelerator {
 public:
  enum class KeyState : int32_t { kPressed = 0, kReleased = 1 };

  // Flag bits an accelerator keeps.
  static constexpr int kKeptModifiers = 0x2007f;
  // Flag bits that tell two accelerators apart.
  static constexpr int kInterestingModifiers = 0x7e;

  Accelerator() = default;
  Accelerator(KeyboardCode key_code, int modifiers)
      : key_code_(key_code), modifiers_(modifiers & kKeptModifiers) {}
  Accelerator(std::optional<char16_t> shifted_character,
              KeyboardCode key_code,
              KeyState key_state,
              int modifiers,
              int64_t time_stamp = 0,
              bool interrupted_by_mouse_event = false,
              int32_t source_device_id = -1)
      : shifted_character_(shifted_character),
        key_code_(key_code),
        key_state_(key_state),
        modifiers_(modifiers & kKeptModifiers),
        time_stamp_(time_stamp),
        interrupted_by_mouse_event_(interrupted_by_mouse_event),
        source_device_id_(source_device_id) {}

  // The key of a key event, pressed or released, with its flags.
  explicit Accelerator(const KeyEvent& event);

  std::optional<char16_t> shifted_character() const {
    return shifted_character_;
  }
  KeyboardCode key_code() const { return key_code_; }
  KeyState key_state() const { return key_state_; }
  int modifiers() const { return modifiers_; }
  int64_t time_stamp() const { return time_stamp_; }
  bool interrupted_by_mouse_event() const {
    return interrupted_by_mouse_event_;
  }
  int32_t source_device_id() const { return source_device_id_; }

  bool IsShiftDown() const { return modifiers_ & EF_SHIFT_DOWN; }
  bool IsCtrlDown() const { return modifiers_ & EF_CONTROL_DOWN; }
  bool IsAltDown() const { return modifiers_ & EF_ALT_DOWN; }
  bool IsCmdDown() const { return modifiers_ & EF_COMMAND_DOWN; }
  bool IsAltGrDown() const { return modifiers_ & EF_ALTGR_DOWN; }

  // The toolkit's display text: modifier names then the key, joined by "+";
  // empty for no key and no modifiers.
  std::u16string GetShortcutText() const;

  bool operator==(const Accelerator& other) const;
  bool operator<(const Accelerator& other) const;

 private:
  std::optional<char16_t> shifted_character_;
  KeyboardCode key_code_ = VKEY_UNKNOWN;
  KeyState key_state_ = KeyState::kPressed;
  int modifiers_ = EF_NONE;
  int64_t time_stamp_ = 0;
  bool interrupted_by_mouse_event_ = false;
  int32_t source_device_id_ = -1;
};

// What a registered accelerator runs.
class AcceleratorTarget {
 public:
  // True when the accelerator was handled.
  virtual bool AcceleratorPressed(const Accelerator& accelerator) = 0;
  // Whether the target takes accelerators now.
  virtual bool CanHandleAccelerators() const = 0;

 protected:
  virtual ~AcceleratorTarget() = default;
};

}  // namespace ui

#endif  // PLATFORM_UI_BASE_ACCELERATORS_ACCELERATOR_H_
