/*
 * Translates keys of a US keyboard in steps: a key code gives a physical key, the physical key
 * with the shift and caps lock flags gives a meaning, and either of the last two gives its DOM
 * text. Letters are computed from their place in the alphabet; other keys are found by a linear
 * search of one constant table. A named key's meaning is its place in that table, so a value made
 * under one row order must not be read under another. No state changes between calls, so they may
 * come in any order.
 */
#include "platform/ui/events/keycodes/dom/us_layout.h"

#include <iterator>
#include <string_view>

#include "platform/ui/events/event_constants.h"

namespace ui {
namespace {

// One key that is not a letter. A row serves three lookups: key code to physical key, physical key
// to meaning or code text, and the number of a named key to its name.
struct KeyRow {
  // Unique in the table, as a search stops at the first match; the same holds for `code`.
  uint16_t key_code;
  DomCode code;
  std::string_view code_text;
  char16_t normal;   // 0: a named key.
  char16_t shifted;  // For shift (and, for letters, caps lock).
  // Empty for a row that types a character, as the key text is then made from the character.
  std::string_view key_name;
};

// Named keys are numbered by their row in this table (plus one).
constexpr KeyRow kRows[] = {
    {0x08, 0x07002A, "Backspace", 0, 0, "Backspace"},
    {0x09, 0x07002B, "Tab", 0, 0, "Tab"},
    {0x0D, 0x070028, "Enter", 0, 0, "Enter"},
    {0x10, 0x0700E1, "ShiftLeft", 0, 0, "Shift"},
    {0x11, 0x0700E0, "ControlLeft", 0, 0, "Control"},
    {0x12, 0x0700E2, "AltLeft", 0, 0, "Alt"},
    {0x14, 0x070039, "CapsLock", 0, 0, "CapsLock"},
    {0x1B, 0x070029, "Escape", 0, 0, "Escape"},
    {0x20, 0x07002C, "Space", u' ', u' ', ""},
    {0x21, 0x07004B, "PageUp", 0, 0, "PageUp"},
    {0x22, 0x07004E, "PageDown", 0, 0, "PageDown"},
    {0x23, 0x07004D, "End", 0, 0, "End"},
    {0x24, 0x07004A, "Home", 0, 0, "Home"},
    {0x25, 0x070050, "ArrowLeft", 0, 0, "ArrowLeft"},
    {0x26, 0x070052, "ArrowUp", 0, 0, "ArrowUp"},
    {0x27, 0x07004F, "ArrowRight", 0, 0, "ArrowRight"},
    {0x28, 0x070051, "ArrowDown", 0, 0, "ArrowDown"},
    {0x2C, 0x070046, "PrintScreen", 0, 0, "PrintScreen"},
    {0x2D, 0x070049, "Insert", 0, 0, "Insert"},
    {0x2E, 0x07004C, "Delete", 0, 0, "Delete"},
    {0x30, 0x070027, "Digit0", u'0', u')', ""},
    {0x31, 0x07001E, "Digit1", u'1', u'!', ""},
    {0x32, 0x07001F, "Digit2", u'2', u'@', ""},
    {0x33, 0x070020, "Digit3", u'3', u'#', ""},
    {0x34, 0x070021, "Digit4", u'4', u'$', ""},
    {0x35, 0x070022, "Digit5", u'5', u'%', ""},
    {0x36, 0x070023, "Digit6", u'6', u'^', ""},
    {0x37, 0x070024, "Digit7", u'7', u'&', ""},
    {0x38, 0x070025, "Digit8", u'8', u'*', ""},
    {0x39, 0x070026, "Digit9", u'9', u'(', ""},
    {0x5B, 0x0700E3, "MetaLeft", 0, 0, "Meta"},
    {0x60, 0x070062, "Numpad0", u'0', u'0', ""},
    {0x61, 0x070059, "Numpad1", u'1', u'1', ""},
    {0x62, 0x07005A, "Numpad2", u'2', u'2', ""},
    {0x63, 0x07005B, "Numpad3", u'3', u'3', ""},
    {0x64, 0x07005C, "Numpad4", u'4', u'4', ""},
    {0x65, 0x07005D, "Numpad5", u'5', u'5', ""},
    {0x66, 0x07005E, "Numpad6", u'6', u'6', ""},
    {0x67, 0x07005F, "Numpad7", u'7', u'7', ""},
    {0x68, 0x070060, "Numpad8", u'8', u'8', ""},
    {0x69, 0x070061, "Numpad9", u'9', u'9', ""},
    {0x6A, 0x070055, "NumpadMultiply", u'*', u'*', ""},
    {0x6B, 0x070057, "NumpadAdd", u'+', u'+', ""},
    {0x6D, 0x070056, "NumpadSubtract", u'-', u'-', ""},
    {0x6E, 0x070063, "NumpadDecimal", u'.', u'.', ""},
    {0x6F, 0x070054, "NumpadDivide", u'/', u'/', ""},
    {0x70, 0x07003A, "F1", 0, 0, "F1"},
    {0x71, 0x07003B, "F2", 0, 0, "F2"},
    {0x72, 0x07003C, "F3", 0, 0, "F3"},
    {0x73, 0x07003D, "F4", 0, 0, "F4"},
    {0x74, 0x07003E, "F5", 0, 0, "F5"},
    {0x75, 0x07003F, "F6", 0, 0, "F6"},
    {0x76, 0x070040, "F7", 0, 0, "F7"},
    {0x77, 0x070041, "F8", 0, 0, "F8"},
    {0x78, 0x070042, "F9", 0, 0, "F9"},
    {0x79, 0x070043, "F10", 0, 0, "F10"},
    {0x7A, 0x070044, "F11", 0, 0, "F11"},
    {0x7B, 0x070045, "F12", 0, 0, "F12"},
    {0x90, 0x070053, "NumLock", 0, 0, "NumLock"},
    {0x91, 0x070047, "ScrollLock", 0, 0, "ScrollLock"},
    {0xAD, 0x07007F, "AudioVolumeMute", 0, 0, "AudioVolumeMute"},
    {0xAE, 0x070081, "AudioVolumeDown", 0, 0, "AudioVolumeDown"},
    {0xAF, 0x070080, "AudioVolumeUp", 0, 0, "AudioVolumeUp"},
    {0xB0, 0x0C00B5, "MediaTrackNext", 0, 0, "MediaTrackNext"},
    {0xB1, 0x0C00B6, "MediaTrackPrevious", 0, 0, "MediaTrackPrevious"},
    {0xB2, 0x0C00B7, "MediaStop", 0, 0, "MediaStop"},
    {0xB3, 0x0C00CD, "MediaPlayPause", 0, 0, "MediaPlayPause"},
    {0xBA, 0x070033, "Semicolon", u';', u':', ""},
    {0xBB, 0x07002E, "Equal", u'=', u'+', ""},
    {0xBC, 0x070036, "Comma", u',', u'<', ""},
    {0xBD, 0x07002D, "Minus", u'-', u'_', ""},
    {0xBE, 0x070037, "Period", u'.', u'>', ""},
    {0xBF, 0x070038, "Slash", u'/', u'?', ""},
    {0xC0, 0x070035, "Backquote", u'`', u'~', ""},
    {0xDB, 0x07002F, "BracketLeft", u'[', u'{', ""},
    {0xDC, 0x070031, "Backslash", u'\\', u'|', ""},
    {0xDD, 0x070030, "BracketRight", u']', u'}', ""},
    {0xDE, 0x070034, "Quote", u'\'', u'"', ""},
    {0xE1, 0x0700E6, "AltRight", 0, 0, "AltGraph"},
};

// Letters are computed: A to Z are codes 0x41 to 0x5A, usages 4 to 29.
constexpr DomCode kKeyACode = 0x070004;

// Null for letters too, since they have no rows; callers must handle letters first.
const KeyRow* RowForKeyCode(KeyboardCode key_code) {
  for (const KeyRow& row : kRows) {
    if (row.key_code == key_code) {
      return &row;
    }
  }
  return nullptr;
}

// The result points into `kRows`, so its distance from the first row can number a named key.
const KeyRow* RowForDomCode(DomCode code) {
  for (const KeyRow& row : kRows) {
    if (row.code == code) {
      return &row;
    }
  }
  return nullptr;
}

// The upper bound is exclusive: A is 0x070004 and Z, the last code accepted, is 0x07001D.
bool IsLetterCode(DomCode code) {
  return code >= kKeyACode && code < kKeyACode + 26;
}

// The size of the code point picks the length; the high bits go into the lead byte and six bits
// into each byte after it. U+00E9 takes two bytes: 0xE9 >> 6 is 3, giving 0xC3, and 0xE9 & 0x3F is
// 0x29, giving 0xA9.
void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    // A 21-bit payload leaves at most three bits above the lower 18, so they fit in this lead
    // byte.
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

DomCode UsLayoutKeyboardCodeToDomCode(KeyboardCode key_code) {
  if (key_code >= VKEY_A && key_code <= VKEY_Z) {
    // VKEY_C is two past VKEY_A, which gives 0x070006.
    return kKeyACode + (key_code - VKEY_A);
  }
  const KeyRow* row = RowForKeyCode(key_code);
  return row ? row->code : 0;
}

bool DomCodeToUsLayoutDomKey(DomCode code, int flags, DomKey* dom_key) {
  const bool shift = (flags & EF_SHIFT_DOWN) != 0;
  if (IsLetterCode(code)) {
    // Shift and caps lock cancel out: either alone gives a capital, both together a small letter.
    const bool upper = shift != ((flags & EF_CAPS_LOCK_ON) != 0);
    const char16_t letter =
        static_cast<char16_t>((upper ? u'A' : u'a') + (code - kKeyACode));
    *dom_key = kDomKeyCharacterFlag | letter;
    return true;
  }
  const KeyRow* row = RowForDomCode(code);
  if (!row) {
    // `dom_key` is left unwritten here, so a caller must not rely on it after false.
    return false;
  }
  // Caps lock plays no part for these rows: Digit1 gives 1 with caps lock alone and ! with shift.
  if (row->normal != 0) {
    *dom_key = kDomKeyCharacterFlag | (shift ? row->shifted : row->normal);
    return true;
  }
  *dom_key =
      kDomKeyNamedFlag | static_cast<DomKey>(row - std::begin(kRows) + 1);
  // The number just stored counts rows from one: Enter, the third row, gives `kDomKeyNamedFlag |
  // 3`.
  return true;
}

std::string DomCodeToCodeString(DomCode code) {
  if (IsLetterCode(code)) {
    return std::string("Key") + static_cast<char>('A' + (code - kKeyACode));
  }
  const KeyRow* row = RowForDomCode(code);
  return row ? std::string(row->code_text) : std::string();
}

std::string DomKeyToKeyString(DomKey key) {
  // The kind sits above the 21 bits of payload, which are enough for the largest code point,
  // 0x10FFFF.
  const DomKey kind = (key >> 21) & 3;
  const DomKey payload = key & ((1u << 21) - 1);
  if (kind == 2) {
    std::string text;
    AppendUtf8(static_cast<char32_t>(payload), &text);
    return text;
  }
  // The bounds keep `payload - 1` inside the table, where 0 would wrap around. A payload of 3
  // reads index 2, the row of Enter.
  if (kind == 1 && payload >= 1 && payload <= std::size(kRows)) {
    return std::string(kRows[payload - 1].key_name);
  }
  return "Unidentified";
}

}  // namespace ui
