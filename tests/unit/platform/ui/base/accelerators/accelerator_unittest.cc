/*
 * Pins down when two accelerators count as the same shortcut and how a shortcut is spelled out.
 * Equality, ordering and use as a map key are checked against one table, because a map relies on
 * the three agreeing. Key code, pressed or released state and modifiers such as AltGr tell
 * accelerators apart, while the shifted character, time stamp and some flag bits do not.
 */
#include "platform/ui/base/accelerators/accelerator.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace ui {
namespace {

using KeyState = Accelerator::KeyState;

TEST(AcceleratorTest, KeepsOnlyItsFlagBits) {
  // With every bit passed in, the low seven and 0x20000 survive.
  EXPECT_EQ(0x2007f, Accelerator(VKEY_A, ~0).modifiers());
}

TEST(AcceleratorTest, SameKeyIgnoresShiftedCharacterAndOuterBits) {
  const Accelerator key(u'$', static_cast<KeyboardCode>(0x34),
                        KeyState::kPressed, EF_SHIFT_DOWN);
  struct Case {
    const char* name;
    Accelerator other;
    bool same;
  } const cases[] = {
      {"no shifted character",
       Accelerator(std::nullopt, key.key_code(), KeyState::kPressed,
                   EF_SHIFT_DOWN),
       true},
      {"synthesized bit",
       Accelerator(u'$', key.key_code(), KeyState::kPressed,
                   EF_SHIFT_DOWN | EF_IS_SYNTHESIZED),
       true},
      {"caps lock and a high kept bit",
       Accelerator(u'$', key.key_code(), KeyState::kPressed,
                   EF_SHIFT_DOWN | EF_CAPS_LOCK_ON | 0x20000),
       true},
      {"time stamp and source",
       Accelerator(u'$', key.key_code(), KeyState::kPressed, EF_SHIFT_DOWN, 7,
                   true, 3),
       true},
      {"released",
       Accelerator(u'$', key.key_code(), KeyState::kReleased, EF_SHIFT_DOWN),
       false},
      {"AltGr", Accelerator(key.key_code(), EF_SHIFT_DOWN | EF_ALTGR_DOWN),
       false},
      {"other key", Accelerator(VKEY_A, EF_SHIFT_DOWN), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.same, key == c.other);
    // An ordered map treats two keys as equal when neither is less than the other, so operator<
    // has to give the same verdict as operator==.
    EXPECT_EQ(c.same, !(key < c.other) && !(c.other < key));
    std::map<Accelerator, int> table{{key, 1}};
    // An equal key overwrites the existing entry and the size stays 1.
    table[c.other] = 2;
    EXPECT_EQ(c.same ? 1u : 2u, table.size());
  }
}

TEST(AcceleratorTest, ShortcutText) {
  struct Case {
    Accelerator accelerator;
    std::u16string text;
  } const cases[] = {
      {Accelerator(), u""},
      {Accelerator(VKEY_A, EF_CONTROL_DOWN | EF_SHIFT_DOWN), u"Ctrl+Shift+A"},
      {Accelerator(static_cast<KeyboardCode>(0x74), EF_ALT_DOWN), u"Alt+F5"},
      {Accelerator(VKEY_UNKNOWN, EF_CONTROL_DOWN), u"Ctrl"},
      {Accelerator(VKEY_DELETE, EF_COMMAND_DOWN), u"Win+Del"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.text, c.accelerator.GetShortcutText());
  }
}

}  // namespace
}  // namespace ui
