#ifndef PLATFORM_UI_BASE_ACCELERATORS_ACCELERATOR_H_
#define PLATFORM_UI_BASE_ACCELERATORS_ACCELERATOR_H_

#include "platform/ui/events/event_constants.h"
#include "platform/ui/events/keycodes/keyboard_codes.h"

namespace ui {

// A key with the modifiers held with it (`EventFlags`).
class Accelerator {
 public:
  Accelerator() = default;
  Accelerator(KeyboardCode key_code, int modifiers)
      : key_code_(key_code), modifiers_(modifiers) {}

  KeyboardCode key_code() const { return key_code_; }
  int modifiers() const { return modifiers_; }
  bool operator==(const Accelerator& other) const = default;

 private:
  KeyboardCode key_code_ = VKEY_UNKNOWN;
  int modifiers_ = EF_NONE;
};

}  // namespace ui

#endif  // PLATFORM_UI_BASE_ACCELERATORS_ACCELERATOR_H_
