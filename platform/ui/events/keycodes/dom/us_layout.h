#ifndef PLATFORM_UI_EVENTS_KEYCODES_DOM_US_LAYOUT_H_
#define PLATFORM_UI_EVENTS_KEYCODES_DOM_US_LAYOUT_H_

#include <cstdint>
#include <string>

#include "platform/ui/events/keycodes/keyboard_codes.h"

namespace ui {

// A physical key, as its USB usage (page << 16 | usage); 0 is none.
using DomCode = uint32_t;
// What a key means: a character (bits 21-22 read 2, the code point below)
// or a named key (bits 21-22 read 1); 0 is none.
using DomKey = uint32_t;

inline constexpr DomKey kDomKeyCharacterFlag = 2u << 21;
inline constexpr DomKey kDomKeyNamedFlag = 1u << 21;

// The physical key that types `key_code` on a US keyboard; 0 when none.
DomCode UsLayoutKeyboardCodeToDomCode(KeyboardCode key_code);

// The meaning of `code` on a US keyboard with `flags` (`EventFlags`: shift
// and caps lock choose the character). False for a key of no meaning.
bool DomCodeToUsLayoutDomKey(DomCode code, int flags, DomKey* dom_key);

// The DOM texts: "KeyA", "Enter"; "" for none.
std::string DomCodeToCodeString(DomCode code);
// The character itself, or the name ("Enter"); "Unidentified" for none.
std::string DomKeyToKeyString(DomKey key);

}  // namespace ui

#endif  // PLATFORM_UI_EVENTS_KEYCODES_DOM_US_LAYOUT_H_
