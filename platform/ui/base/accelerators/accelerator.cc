/*
 * Compares accelerators and writes them as display text. Both comparisons go through OrderKey(),
 * so equality and order agree and an Accelerator can be the key of a sorted container.
 * GetShortcutText() puts the modifier names in a fixed order and leaves the key's own name to
 * KeyCodeText().
 */
#include "platform/ui/base/accelerators/accelerator.h"

#include <string_view>
#include <tuple>

#include "platform/ui/events/event.h"

namespace ui {
namespace {

struct KeyText {
  uint16_t code;
  std::string_view text;
};

constexpr KeyText kKeyTexts[] = {
    {VKEY_BACK, "Backspace"},
    {VKEY_TAB, "Tab"},
    {VKEY_RETURN, "Enter"},
    {VKEY_ESCAPE, "Esc"},
    {VKEY_SPACE, "Space"},
    {VKEY_PRIOR, "PgUp"},
    {VKEY_NEXT, "PgDn"},
    {VKEY_END, "End"},
    {VKEY_HOME, "Home"},
    {VKEY_LEFT, "Left"},
    {VKEY_UP, "Up"},
    {VKEY_RIGHT, "Right"},
    {VKEY_DOWN, "Down"},
    {VKEY_INSERT, "Ins"},
    {VKEY_DELETE, "Del"},
    {VKEY_SNAPSHOT, "PrtScn"},
    {0xBA, ";"},
    {0xBB, "="},
    {0xBC, ","},
    {0xBD, "-"},
    {0xBE, "."},
    {0xBF, "/"},
    {0xC0, "`"},
    {0xDB, "["},
    {0xDC, "\\"},
    {0xDD, "]"},
    {0xDE, "'"},
};

std::string KeyCodeText(KeyboardCode code) {
  // For digits and capital letters the key code is the ASCII code, so it is the text as it stands.
  if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) {
    return std::string(1, static_cast<char>(code));
  }
  if (code >= VKEY_F1 && code < VKEY_F1 + 24) {
    // The offset counts from zero and the names from one: VKEY_F1 + 11 gives "F12".
    return "F" + std::to_string(code - VKEY_F1 + 1);
  }
  if (code >= VKEY_NUMPAD0 && code < VKEY_NUMPAD0 + 10) {
    return "Num" + std::to_string(code - VKEY_NUMPAD0);
  }
  for (const KeyText& key : kKeyTexts) {
    if (key.code == code) {
      return std::string(key.text);
    }
  }
  // A key without a name still shows its decimal code: 0xE2 gives "Key226". The empty text of
  // VKEY_UNKNOWN tells GetShortcutText() to add no key.
  return code == VKEY_UNKNOWN ? std::string() : "Key" + std::to_string(code);
}

// Modifiers 0x03 and 0x02 both mask to 0x02 and so make the same key, while the pressed and
// released states of a key stay apart.
auto OrderKey(const Accelerator& accelerator) {
  return std::make_tuple(
      accelerator.key_code(), static_cast<int32_t>(accelerator.key_state()),
      accelerator.modifiers() & Accelerator::kInterestingModifiers);
}

}  // namespace

// Every event type but a release counts as pressed. The constructor called here cuts the flags
// down to kKeptModifiers.
Accelerator::Accelerator(const KeyEvent& event)
    : Accelerator(std::nullopt,
                  event.key_code(),
                  event.type() == EventType::kKeyReleased ? KeyState::kReleased
                                                          : KeyState::kPressed,
                  event.flags(),
                  event.time_stamp()) {}

std::u16string Accelerator::GetShortcutText() const {
  std::string text;
  // The "+" goes in front of each part but the first, so modifiers without a key end cleanly, as
  // in "Ctrl+Shift".
  const auto add = [&text](std::string_view part) {
    if (!text.empty()) {
      text += '+';
    }
    text += part;
  };
  if (IsCtrlDown()) {
    add("Ctrl");
  }
  if (IsAltDown()) {
    add("Alt");
  }
  if (IsAltGrDown()) {
    add("AltGr");
  }
  if (IsShiftDown()) {
    add("Shift");
  }
  if (IsCmdDown()) {
    add("Win");
  }
  const std::string key = KeyCodeText(key_code_);
  if (!key.empty()) {
    add(key);
  }
  // Every part is ASCII.
  return std::u16string(text.begin(), text.end());
}

bool Accelerator::operator==(const Accelerator& other) const {
  return OrderKey(*this) == OrderKey(other);
}

bool Accelerator::operator<(const Accelerator& other) const {
  return OrderKey(*this) < OrderKey(other);
}

}  // namespace ui
