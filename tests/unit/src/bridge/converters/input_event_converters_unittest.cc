/*
 * Checks the conversion of keyboard, mouse and wheel events, accelerators and device emulation
 * settings. Most readers get a table of script literals and an output prepared so that kept,
 * replaced and reset fields can be told apart. Required fields make a read fail, while many
 * optional ones are skipped when they are bad, and the tables mark that boundary. Accelerators are
 * tested twice, through script values and as plain text, the latter together with the log lines
 * they cause.
 */
#include "src/bridge/converters/input_event_converters.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/base/logging.h"
#include "platform/ui/events/keycodes/dom/us_layout.h"
#include "src/bridge/converters/converter_names.h"
#include "tests/unit/src/bridge/converters/converter_test_util.h"

namespace vireo {
namespace {

namespace names = converter_names;
using blink::WebInputEvent;
using test::ToJson;

TEST(InputEventConvertersTest, TypeNamesMatchWithoutLetterCase) {
  test::NodeTestEnvironment env;
  // Each type from -1 to 41 must survive being written as a name and read back. The start value -2
  // is no type in this range, so a reader that wrote nothing would be noticed.
  for (int32_t type = -1; type <= 41; ++type) {
    v8::Local<v8::Value> name = ConvertInputEventTypeToV8(env.isolate(), &type);
    int32_t read = -2;
    ASSERT_TRUE(InputEventTypeFromString(env.isolate(), name, &read));
    EXPECT_EQ(type, read);
  }
  // Letter case is ignored but spaces are not trimmed, so 'keyDown ' misses. 'Undefined' is a real
  // name, that of type -1, and so converts.
  struct Case {
    const char* script;
    bool converts;
    int32_t type;
  } const cases[] = {
      {"'KEYDOWN'", true, 8},    {"'mOuSeUp'", true, 1},
      {"'keyDown '", false, 0},  {"8", false, 0},
      {"'Undefined'", true, -1}, {"''", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    int32_t type = 0;
    EXPECT_EQ(c.converts, InputEventTypeFromString(
                              env.isolate(), env.RunScript(c.script), &type));
    EXPECT_EQ(c.type, type);
  }
  EXPECT_EQ(2, ReadInputEventType(env.isolate(),
                                  env.RunScript("({type: 'mousemove'})")));
  // A missing type and a value that is no object both give -1, the same number as the type named
  // undefined.
  EXPECT_EQ(-1, ReadInputEventType(env.isolate(), env.RunScript("({})")));
  EXPECT_EQ(-1, ReadInputEventType(env.isolate(), env.RunScript("'keyUp'")));
}

TEST(InputEventConvertersTest, BaseReaderKeepsModifiersOfABadList) {
  test::NodeTestEnvironment env;
  // The modifiers are replaced only by a list that converts as a whole. Shift, control and cmd
  // give 1 + 2 + 8 = 0xB, whereas one bogus name leaves 0x100 in place without failing the event.
  // An empty list is valid and clears them to 0. A missing or unknown type does fail.
  struct Case {
    const char* script;
    bool converts;
    int32_t modifiers;  // Prepared: 0x100.
  } const cases[] = {
      {"({type: 'keyUp', modifiers: ['Shift', 'CTRL', 'cmd']})", true, 0xB},
      {"({type: 'keyUp', modifiers: ['shift', 'bogus']})", true, 0x100},
      {"({type: 'keyUp', modifiers: 'shift'})", true, 0x100},
      {"({type: 'keyUp', modifiers: []})", true, 0},
      {"({type: 'keyUp'})", true, 0x100},
      {"({modifiers: ['shift']})", false, 0x100},
      {"({type: 'nope'})", false, 0x100},
      {"'keyUp'", false, 0x100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    WebInputEvent event(0, 0x100, base::TimeTicks());
    EXPECT_EQ(c.converts, ConvertV8ToInputEventBase(
                              env.isolate(), env.RunScript(c.script), &event));
    EXPECT_EQ(c.modifiers, event.GetModifiers());
    // The event starts with a null time, so a time that is set means that the read succeeded.
    EXPECT_EQ(c.converts, !event.TimeStamp().is_null());
  }
}

TEST(InputEventConvertersTest, KeyboardEventsReadKeyNamesAndText) {
  test::NodeTestEnvironment env;
  // Text is written for char and rawKeyDown, while keyDown and keyUp leave it alone. The character
  // '+' needs shift on its key, so modifier 1 appears though script gave none. 'Enter' fills the
  // text with its first three letters, as the fourth unit stays 0.
  struct Case {
    const char* script;
    bool converts;
    int32_t key_code;
    int32_t modifiers;
    std::u16string text;  // "kept": the prepared text stays.
  } const cases[] = {
      {"({type: 'char', keyCode: 'a'})", true, 0x41, 0, u"a"},
      {"({type: 'rawKeyDown', keyCode: 'A', modifiers: ['shift']})", true, 0x41,
       1, u"A"},
      {"({type: 'char', keyCode: '+'})", true, 0xBB, 1, u"+"},
      {"({type: 'char', keyCode: 'Space'})", true, 0x20, 0, u" "},
      {"({type: 'char', keyCode: 'Enter'})", true, 0x0D, 0, u"Ent"},
      {"({type: 'keyDown', keyCode: 'a'})", true, 0x41, 0, u"kept"},
      {"({type: 'keyUp', keyCode: 'a'})", true, 0x41, 0, u"kept"},
      {"({type: 'char'})", false, 0, 0, u"kept"},
      {"({type: 'char', keyCode: 5})", false, 0, 0, u"kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    input::NativeWebKeyboardEvent event;
    // Written text keeps its fourth unit 0, so it reads as a C string.
    for (auto* text : {event.text, event.unmodified_text}) {
      // Fills all four units and leaves no terminator. The list holds pointers to the arrays, so
      // this changes the event itself.
      std::copy_n(u"kept", 4, text);
    }
    EXPECT_EQ(c.converts, ConvertV8ToKeyboardEvent(
                              env.isolate(), env.RunScript(c.script), &event));
    if (!c.converts) {
      continue;
    }
    EXPECT_EQ(c.key_code, event.windows_key_code);
    EXPECT_EQ(c.modifiers, event.GetModifiers());
    // Copying exactly four units into a string adds a terminator, so the prepared text, which has
    // none, can be read without running past the array.
    EXPECT_EQ(c.text, std::u16string(event.text, 4).c_str());
    EXPECT_EQ(c.text, std::u16string(event.unmodified_text, 4).c_str());
  }
  input::NativeWebKeyboardEvent event;
  ASSERT_TRUE(ConvertV8ToKeyboardEvent(
      env.isolate(),
      env.RunScript("({type: 'keyDown', keyCode: 'a', skipIfUnhandled: 1})"),
      &event));
  // The number 1 is enough to set the flag; it need not be a boolean.
  EXPECT_TRUE(event.skip_if_unhandled);
}

TEST(InputEventConvertersTest, KeyboardEventsWriteEveryKey) {
  test::NodeTestEnvironment env;
  input::NativeWebKeyboardEvent event;
  ASSERT_TRUE(ConvertV8ToKeyboardEvent(
      env.isolate(),
      env.RunScript("({type: 'rawKeyDown', keyCode: 'z', "
                    "modifiers: ['control', 'isautorepeat', 'left']})"),
      &event));
  // The number 2082 is 2 + 32 + 2048, one bit for each of the three modifiers. The location 1
  // comes from 'left', and the separate booleans repeat what the bits say.
  EXPECT_EQ(
      R"({"type":"rawKeyDown","key":"z","code":"KeyZ","isAutoRepeat":true,)"
      R"("isComposing":false,"shift":false,"control":true,"alt":false,)"
      R"("meta":false,"location":1,"_modifiers":2082,)"
      R"("modifiers":["control","isautorepeat","left"]})",
      ToJson(env, ConvertNativeKeyboardEventToV8(env.isolate(), event)));
  // With both bits set the keypad wins and gives 3; right alone gives 2.
  event.SetModifiers(WebInputEvent::kIsKeyPad | WebInputEvent::kIsRight);
  test::SetProbe(env, ConvertInputEventToV8(env.isolate(), event));
  EXPECT_EQ("3", env.RunScriptToString("probe.location"));
  event.SetModifiers(WebInputEvent::kIsRight);
  test::SetProbe(env, ConvertInputEventToV8(env.isolate(), event));
  EXPECT_EQ("2", env.RunScriptToString("probe.location"));

  // These types are written with the common keys only. The name table starts at type -1, hence the
  // index type + 1.
  for (int32_t type : {-1, 6, 11}) {
    WebInputEvent other(type, WebInputEvent::kShiftKey, base::TimeTicks());
    const std::string name(converter_names::kInputEventTypeNames[type + 1]);
    EXPECT_EQ(
        R"({"type":")" + name + R"(","modifiers":["shift"],"_modifiers":1})",
        ToJson(env, ConvertInputEventToV8(env.isolate(), other)));
  }
}

TEST(InputEventConvertersTest, Accelerators) {
  test::NodeTestEnvironment env;
  struct Case {
    const char* script;
    bool converts;
    ui::KeyboardCode key;
    int modifiers;
  } const cases[] = {
      {"'Ctrl+Shift+A'", true, ui::VKEY_A,
       ui::EF_CONTROL_DOWN | ui::EF_SHIFT_DOWN},
      {"'CommandOrControl+F5'", true, static_cast<ui::KeyboardCode>(0x74),
       ui::EF_CONTROL_DOWN},
      {"'Super+Plus'", true, ui::VKEY_OEM_PLUS,
       ui::EF_COMMAND_DOWN | ui::EF_SHIFT_DOWN},
      {"'AltGr+A'", true, ui::VKEY_A, ui::EF_ALTGR_DOWN},
      // The last of two keys wins.
      {"'Ctrl+A+B'", true, static_cast<ui::KeyboardCode>(0x42),
       ui::EF_CONTROL_DOWN},
      {"'Alt++'", false, ui::VKEY_UNKNOWN, 0},
      {"'Ctrl+'", false, ui::VKEY_UNKNOWN, 0},
      {"'Ctrl+Nope'", false, ui::VKEY_UNKNOWN, 0},
      {"''", false, ui::VKEY_UNKNOWN, 0},
      {"65", false, ui::VKEY_UNKNOWN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ui::Accelerator accelerator;
    EXPECT_EQ(c.converts,
              ConvertV8ToAccelerator(env.isolate(), env.RunScript(c.script),
                                     &accelerator));
    // Failed cases expect an unknown key without modifiers, which is how the accelerator was
    // before the call.
    EXPECT_EQ(ui::Accelerator(c.key, c.modifiers), accelerator);
    EXPECT_EQ(c.modifiers, accelerator.modifiers());
  }
}

// One captured log entry. The defaulted comparison lets whole vectors of entries be compared in a
// single expectation.
struct LogLine {
  logging::LogSeverity severity;
  std::string message;
  bool operator==(const LogLine&) const = default;
};

// Lets the test framework print entries readably when a comparison fails.
std::ostream& operator<<(std::ostream& os, const LogLine& line) {
  return os << line.severity << ": " << line.message;
}

TEST(InputEventConvertersTest, ParsesAcceleratorTexts) {
  const std::string no_key = names::kInvalidAcceleratorWarning;
  // An unknown name logs a warning and discards the key found so far, but a later key can still
  // save the text. So "A+Nope" fails with two warnings, while "Nope+A" parses with one. "$"
  // becomes the key 0x34 with shift and keeps '$' as its shifted character. Spaces and empty
  // pieces are passed over, as " Ctrl + + A " shows. Text outside ASCII is refused with a single
  // error.
  struct Case {
    const char* text;
    bool parses;
    uint16_t key;
    int modifiers;
    std::optional<char16_t> shifted;
    std::vector<LogLine> log;
  } const cases[] = {
      {"Ctrl+Shift+A", true, 0x41, 0x6, {}, {}},
      {"Ctrl+Alt",
       false,
       0,
       0,
       {},
       {{logging::LOGGING_WARNING, "Ctrl+Alt" + no_key}}},
      {"A+B", true, 0x42, 0, {}, {}},
      {"A+Nope",
       false,
       0,
       0,
       {},
       {{logging::LOGGING_WARNING,
         std::string(names::kUnknownKeyNameWarning) + "Nope"},
        {logging::LOGGING_WARNING, "A+Nope" + no_key}}},
      {"Nope+A",
       true,
       0x41,
       0,
       {},
       {{logging::LOGGING_WARNING,
         std::string(names::kUnknownKeyNameWarning) + "Nope"}}},
      {"$", true, 0x34, ui::EF_SHIFT_DOWN, u'$', {}},
      {" Ctrl + + A ", true, 0x41, ui::EF_CONTROL_DOWN, {}, {}},
      {"Ctrl++",
       false,
       0,
       0,
       {},
       {{logging::LOGGING_WARNING, "Ctrl++" + no_key}}},
      {"Shift+\xC3\xA9",
       false,
       0,
       0,
       {},
       {{logging::LOGGING_ERROR, std::string(names::kNonAsciiAcceleratorError) +
                                     "\"Shift+\xC3\xA9\""}}},
  };
  std::vector<LogLine> log;
  // The sink refers to the local vector and serves the whole process, so it has to be replaced
  // again before the test returns. The loop uses only EXPECT checks, since a failing ASSERT would
  // return early and skip that.
  logging::LogSink previous = logging::SetLogSink(
      [&log](logging::LogSeverity severity, const std::string& message) {
        log.push_back({severity, message});
      });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    log.clear();
    // A key and modifier that no case produces, so a failed parse can be seen to leave the
    // accelerator alone.
    const ui::Accelerator before(ui::VKEY_Z, ui::EF_ALT_DOWN);
    ui::Accelerator accelerator = before;
    EXPECT_EQ(c.parses, ParseAcceleratorString(c.text, &accelerator));
    EXPECT_EQ(c.log, log);
    if (!c.parses) {
      EXPECT_EQ(ui::VKEY_Z, accelerator.key_code());
      EXPECT_EQ(ui::EF_ALT_DOWN, accelerator.modifiers());
      continue;
    }
    EXPECT_EQ(c.key, accelerator.key_code());
    EXPECT_EQ(c.modifiers, accelerator.modifiers());
    // Empty unless the key was named by its shifted character.
    EXPECT_EQ(c.shifted, accelerator.shifted_character());
    EXPECT_EQ(ui::Accelerator::KeyState::kPressed, accelerator.key_state());
    EXPECT_EQ(0, accelerator.time_stamp());
    EXPECT_FALSE(accelerator.interrupted_by_mouse_event());
    EXPECT_EQ(-1, accelerator.source_device_id());
  }
  logging::SetLogSink(previous);
}

TEST(InputEventConvertersTest, MouseEventsBothWays) {
  test::NodeTestEnvironment env;
  blink::WebMouseEvent mouse;
  // Script gives no movementX, so this 9 must come through the read unchanged.
  mouse.movement_x = 9;
  ASSERT_TRUE(ConvertV8ToMouseEvent(
      env.isolate(),
      env.RunScript("({type: 'mouseDown', x: 1.5, y: 2, button: 'RIGHT', "
                    "globalX: 10, clickCount: 2, movementY: 'x'})"),
      &mouse));
  // The bad movementY is passed over without failing the event. 'RIGHT' is written back in lower
  // case.
  EXPECT_EQ(R"({"type":"mouseDown","clickCount":2,"movementX":9,"movementY":0,)"
            R"("button":"right","globalX":10,"globalY":0,"x":1.5,"y":2})",
            ToJson(env, ConvertInputEventToV8(env.isolate(), mouse)));

  ASSERT_TRUE(ConvertV8ToMouseEvent(
      env.isolate(),
      env.RunScript("({type: 'mouseUp', x: 0, y: 0, button: 'back'})"),
      &mouse));
  // The object still held the right button from the read before, so 0 shows that 'back' replaced
  // it.
  EXPECT_EQ(0, mouse.button);
  // Unlike the optional numbers, the position is required: without y the read fails.
  EXPECT_FALSE(ConvertV8ToMouseEvent(
      env.isolate(), env.RunScript("({type: 'mouseUp', x: 0})"), &mouse));

  // Numbers without a name are written as null, whereas -1 has the name "none".
  for (int32_t button : {-2, 6}) {
    EXPECT_TRUE(ConvertMouseButtonToV8(env.isolate(), &button)->IsNull());
  }
  int32_t none = -1;
  EXPECT_EQ("\"none\"",
            ToJson(env, ConvertMouseButtonToV8(env.isolate(), &none)));
}

TEST(InputEventConvertersTest, WheelEventsChooseTheirScrollUnit) {
  test::NodeTestEnvironment env;
  // The unit is 1 by default and 0 for precise deltas. With canScroll false it is 3 even though
  // precise deltas were asked for, and the control modifier given in script is dropped, so
  // modifiers falls from 2 to 0. An explicit canScroll: true changes nothing.
  struct Case {
    const char* extra;
    uint8_t units;
    int32_t modifiers;
  } const cases[] = {
      {"", 1, 2},
      {", hasPreciseScrollingDeltas: true", 0, 2},
      {", hasPreciseScrollingDeltas: false", 1, 2},
      {", hasPreciseScrollingDeltas: true, canScroll: false", 3, 0},
      {", canScroll: true", 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    blink::WebMouseWheelEvent wheel;
    ASSERT_TRUE(ConvertV8ToMouseWheelEvent(
        env.isolate(),
        env.RunScript(std::string("({type: 'mouseWheel', x: 1, y: 2, "
                                  "modifiers: ['control'], deltaX: 3, "
                                  "wheelTicksY: 4, accelerationRatioX: 5") +
                      c.extra + "})"),
        &wheel));
    EXPECT_EQ(c.units, wheel.delta_units);
    EXPECT_EQ(c.modifiers, wheel.GetModifiers());
    EXPECT_EQ(3, wheel.delta_x);
    EXPECT_EQ(4, wheel.wheel_ticks_y);
    EXPECT_EQ(5, wheel.acceleration_ratio_x);
    // Script sets just the horizontal ratio; the vertical one stays at 1.
    EXPECT_EQ(1, wheel.acceleration_ratio_y);
  }
}

TEST(InputEventConvertersTest, DeviceEmulation) {
  test::NodeTestEnvironment env;
  using ScreenType = blink::DeviceEmulationParams::ScreenType;
  blink::DeviceEmulationParams params;
  // Every setting is given here, and the screen position is matched without letter case.
  ASSERT_TRUE(ConvertV8ToDeviceEmulationParams(env.isolate(),
                                               env.RunScript(R"(({
      screenPosition: 'MOBILE', screenSize: {width: 400, height: 800},
      viewPosition: {x: 1, y: 2}, deviceScaleFactor: 2, viewSize:
      {width: 300, height: 600}, scale: 0.5}))"),
                                               &params));
  EXPECT_EQ(ScreenType::kMobile, params.screen_type);
  EXPECT_EQ(gfx::Size(400, 800), params.screen_size);
  EXPECT_EQ(gfx::Point(1, 2), params.view_position);
  EXPECT_EQ(2, params.device_scale_factor);
  EXPECT_EQ(gfx::Size(300, 600), params.view_size);
  EXPECT_EQ(0.5, params.scale);

  blink::DeviceEmulationParams partial;
  ASSERT_TRUE(ConvertV8ToDeviceEmulationParams(
      env.isolate(),
      env.RunScript("({screenPosition: 'desktop', viewPosition: {x: 1}})"),
      &partial));
  EXPECT_EQ(ScreenType::kDesktop, partial.screen_type);
  // The point lacks y, so it is left unset rather than failing the whole read.
  EXPECT_FALSE(partial.view_position.has_value());
  // An empty screen position fails, in contrast to the incomplete point above.
  EXPECT_FALSE(ConvertV8ToDeviceEmulationParams(
      env.isolate(), env.RunScript("({screenPosition: ''})"), &partial));
  EXPECT_FALSE(ConvertV8ToDeviceEmulationParams(env.isolate(),
                                                env.RunScript("7"), &partial));
}

}  // namespace
}  // namespace vireo
