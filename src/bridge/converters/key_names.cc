/*
 * Turns a key name written in script into a keyboard code, and reports when the name is a
 * character that needs Shift. KeyCodeForKeyName folds the name to ASCII lower case and splits by
 * length: a single byte goes through the switch in KeyForCharacter, anything else through a binary
 * search of kKeyNames. Both ways meet at the end, where a name that matched nothing is logged and
 * gives ui::VKEY_UNKNOWN. The table and the switch hold letters in lower case only, so folding has
 * to come first.
 */
#include <algorithm>
#include <array>
#include <string>

#include "platform/base/logging.h"
#include "src/bridge/converters/converter_names.h"
#include "src/bridge/converters/name_lookup.h"
#include "src/bridge/converters/value_converters.h"

namespace vireo {
namespace {

struct KeyNameRow {
  std::string_view name;
  // Names may share a code: "cmd", "command", "meta" and "super" all give 0x5B.
  uint16_t code;
  // Only "plus" has one, because its code 0xBB is also what '=' gives without Shift.
  char16_t shifted;  // 0: none.
};

// Sorted by name in byte order, a prefix before its extensions.
constexpr KeyNameRow kKeyNames[] = {
    {"alt", 0x12, 0},
    {"altgr", 0xE1, 0},
    {"backspace", 0x08, 0},
    {"capslock", 0x14, 0},
    {"cmd", 0x5B, 0},
    {"cmdorctrl", 0x11, 0},
    {"command", 0x5B, 0},
    {"commandorcontrol", 0x11, 0},
    {"control", 0x11, 0},
    {"ctrl", 0x11, 0},
    {"delete", 0x2E, 0},
    {"down", 0x28, 0},
    {"end", 0x23, 0},
    {"enter", 0x0D, 0},
    {"esc", 0x1B, 0},
    {"escape", 0x1B, 0},
    {"f1", 0x70, 0},
    {"f10", 0x79, 0},
    {"f11", 0x7A, 0},
    {"f12", 0x7B, 0},
    {"f13", 0x7C, 0},
    {"f14", 0x7D, 0},
    {"f15", 0x7E, 0},
    {"f16", 0x7F, 0},
    {"f17", 0x80, 0},
    {"f18", 0x81, 0},
    {"f19", 0x82, 0},
    {"f2", 0x71, 0},
    {"f20", 0x83, 0},
    {"f21", 0x84, 0},
    {"f22", 0x85, 0},
    {"f23", 0x86, 0},
    {"f24", 0x87, 0},
    {"f3", 0x72, 0},
    {"f4", 0x73, 0},
    {"f5", 0x74, 0},
    {"f6", 0x75, 0},
    {"f7", 0x76, 0},
    {"f8", 0x77, 0},
    {"f9", 0x78, 0},
    {"home", 0x24, 0},
    {"insert", 0x2D, 0},
    {"left", 0x25, 0},
    {"medianexttrack", 0xB0, 0},
    {"mediaplaypause", 0xB3, 0},
    {"mediaprevioustrack", 0xB1, 0},
    {"mediastop", 0xB2, 0},
    {"meta", 0x5B, 0},
    {"num0", 0x60, 0},
    {"num1", 0x61, 0},
    {"num2", 0x62, 0},
    {"num3", 0x63, 0},
    {"num4", 0x64, 0},
    {"num5", 0x65, 0},
    {"num6", 0x66, 0},
    {"num7", 0x67, 0},
    {"num8", 0x68, 0},
    {"num9", 0x69, 0},
    {"numadd", 0x6B, 0},
    {"numdec", 0x6E, 0},
    {"numdiv", 0x6F, 0},
    {"numlock", 0x90, 0},
    {"nummult", 0x6A, 0},
    {"numsub", 0x6D, 0},
    {"option", 0x12, 0},
    {"pagedown", 0x22, 0},
    {"pageup", 0x21, 0},
    {"plus", 0xBB, u'+'},
    {"printscreen", 0x2C, 0},
    {"return", 0x0D, 0},
    {"right", 0x27, 0},
    {"scrolllock", 0x91, 0},
    {"shift", 0x10, 0},
    {"space", 0x20, 0},
    {"super", 0x5B, 0},
    {"tab", 0x09, 0},
    {"up", 0x26, 0},
    {"volumedown", 0xAE, 0},
    {"volumemute", 0xAD, 0},
    {"volumeup", 0xAF, 0},
};
// Adding or removing a row means changing this count too.
static_assert(std::size(kKeyNames) == 80);
// The binary search in KeyCodeForKeyName relies on this order, so a misplaced row stops the build.
// Byte order puts "f10" to "f19" before "f2".
static_assert(std::is_sorted(std::begin(kKeyNames),
                             std::end(kKeyNames),
                             [](const KeyNameRow& a, const KeyNameRow& b) {
                               return a.name < b.name;
                             }));

// The keys of single characters; 0 where a character names no key.
struct CharacterKey {
  uint16_t code;
  bool shifted;
};

// Expects folded input: 'A' to 'Z' match no case and would give code 0.
constexpr CharacterKey KeyForCharacter(char c) {
  // Letters and digits have consecutive codes, so the offset picks the key: 'd' gives 0x41 + 3 =
  // 0x44 and '7' gives 0x30 + 7 = 0x37.
  if (c >= 'a' && c <= 'z') {
    return {static_cast<uint16_t>(0x41 + (c - 'a')), false};
  }
  if (c >= '0' && c <= '9') {
    return {static_cast<uint16_t>(0x30 + (c - '0')), false};
  }
  switch (c) {
    // The control characters give the codes of named keys in the table: 8 matches "backspace", 127
    // matches "delete".
    case 8:
      return {0x08, false};
    case 9:
      return {0x09, false};
    case 13:
      return {0x0D, false};
    case 27:
      return {0x1B, false};
    case 32:
      return {0x20, false};
    case 127:
      return {0x2E, false};
    // The shifted characters of the US layout.
    case '!':
      // '!' and '1' both give 0x31; only `shifted` tells them apart.
      return {0x31, true};
    case '@':
      return {0x32, true};
    case '#':
      return {0x33, true};
    case '$':
      return {0x34, true};
    case '%':
      return {0x35, true};
    case '^':
      return {0x36, true};
    case '&':
      return {0x37, true};
    case '*':
      return {0x38, true};
    case '(':
      return {0x39, true};
    case ')':
      return {0x30, true};
    case '_':
      return {0xBD, true};
    case '+':
      return {0xBB, true};
    case '{':
      return {0xDB, true};
    case '}':
      return {0xDD, true};
    case '|':
      return {0xDC, true};
    case ':':
      return {0xBA, true};
    case '"':
      return {0xDE, true};
    case '<':
      return {0xBC, true};
    case '>':
      return {0xBE, true};
    case '?':
      return {0xBF, true};
    case '~':
      return {0xC0, true};
    // Their unshifted keys.
    case '-':
      return {0xBD, false};
    case '=':
      return {0xBB, false};
    case '[':
      return {0xDB, false};
    case ']':
      return {0xDD, false};
    case '\\':
      return {0xDC, false};
    case ';':
      return {0xBA, false};
    case '\'':
      return {0xDE, false};
    case ',':
      return {0xBC, false};
    case '.':
      return {0xBE, false};
    case '/':
      return {0xBF, false};
    case '`':
      return {0xC0, false};
    default:
      return {0, false};
  }
}

}  // namespace

ui::KeyboardCode KeyCodeForKeyName(std::string_view name,
                                   std::optional<char16_t>* shifted_character) {
  // Cleared before any lookup, so a value from an earlier call cannot survive, not even when the
  // name is unknown.
  shifted_character->reset();
  // The size counts bytes, so a character outside ASCII, being longer in UTF-8, goes to the table
  // and finds no row there. An empty name takes that way as well.
  if (name.size() == 1) {
    // "A" folds to "a" and gives 0x41 with no shifted character, so an upper-case letter does not
    // ask for Shift.
    const char c = FoldAsciiCase(name)[0];
    const CharacterKey key = KeyForCharacter(c);
    if (key.code != 0) {
      if (key.shifted) {
        *shifted_character = static_cast<char16_t>(c);
      }
      return static_cast<ui::KeyboardCode>(key.code);
    }
  } else {
    const std::string folded = FoldAsciiCase(name);
    const KeyNameRow* row =
        std::lower_bound(std::begin(kKeyNames), std::end(kKeyNames), folded,
                         [](const KeyNameRow& entry, const std::string& key) {
                           return entry.name < key;
                         });
    // The search yields the first row not below the key, which need not be a match: "f25" stops at
    // "f3". A name sorting after "volumeup" yields the end, so that is tested before the row is
    // read.
    if (row != std::end(kKeyNames) && row->name == folded) {
      if (row->shifted != 0) {
        *shifted_character = row->shifted;
      }
      return static_cast<ui::KeyboardCode>(row->code);
    }
  }
  LOG(WARNING) << converter_names::kUnknownKeyNameWarning << name;
  return ui::VKEY_UNKNOWN;
}

}  // namespace vireo
