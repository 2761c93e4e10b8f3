/*
 * Translates keyboard accelerators and input events between script values and the platform's
 * types, using name tables for modifiers and an index-based list for event types. Reading an event
 * goes in layers: the base reader sets type, modifiers and time stamp, the keyboard reader adds
 * key codes and text from a key name, and the outermost one adds the skip flag. Writing picks the
 * fullest form the event's type allows. The layers share the output object, so the later steps
 * depend on what the earlier ones stored in it.
 */
#include "src/bridge/converters/input_event_converters.h"

#include <v8-container.h>
#include <v8-primitive.h>

#include <string>
#include <utility>

#include "platform/base/check.h"
#include "platform/base/logging.h"
#include "platform/base/strings/string_split.h"
#include "platform/base/strings/utf_string_conversions.h"
#include "platform/gin/converter.h"
#include "platform/ui/events/event_constants.h"
#include "platform/ui/events/keycodes/dom/us_layout.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/converters/converter_names.h"
#include "src/bridge/converters/name_lookup.h"
#include "src/bridge/converters/value_converters.h"

namespace vireo {
namespace {

namespace names = converter_names;
using blink::WebInputEvent;

// Keep the entries sorted by name; this is also the order in which names are reported to script.
// `kIsComposing` has no entry, so script cannot set it by name.
constexpr NameTable<13> kModifierNames = {{
    {names::kModifierAlt, WebInputEvent::kAltKey},
    {names::kModifierCapsLock, WebInputEvent::kCapsLockOn},
    {names::kModifierControl, WebInputEvent::kControlKey},
    {names::kModifierIsAutoRepeat, WebInputEvent::kIsAutoRepeat},
    {names::kModifierIsKeyPad, WebInputEvent::kIsKeyPad},
    {names::kModifierLeft, WebInputEvent::kIsLeft},
    {names::kModifierLeftButtonDown, WebInputEvent::kLeftButtonDown},
    {names::kModifierMeta, WebInputEvent::kMetaKey},
    {names::kModifierMiddleButtonDown, WebInputEvent::kMiddleButtonDown},
    {names::kModifierNumLock, WebInputEvent::kNumLockOn},
    {names::kModifierRight, WebInputEvent::kIsRight},
    {names::kModifierRightButtonDown, WebInputEvent::kRightButtonDown},
    {names::kModifierShift, WebInputEvent::kShiftKey},
}};
// Accepted on reading only. Names are written from `kModifierNames` alone, so an event read with
// `kModifierCmd` is reported with `kModifierMeta`.
constexpr NameTable<3> kModifierAliases = {{
    {names::kModifierCmd, WebInputEvent::kMetaKey},
    {names::kModifierCommand, WebInputEvent::kMetaKey},
    {names::kModifierCtrl, WebInputEvent::kControlKey},
}};
// An entry added out of order stops the build instead of making lookups miss.
static_assert(IsNameTableSorted(kModifierNames) &&
              IsNameTableSorted(kModifierAliases));

// The lookup of modifier names, after folding the script's letter case.
template <size_t N>
std::pair<const NameTableEntry*, const NameTableEntry*> FindModifierEntry(
    const NameTable<N>& table,
    std::string_view text) {
  // Nothing is folded here; the caller passes text that already went through `FoldAsciiCase`.
  return FindNameRange(table, text);
}

// Writes `out` only on a match, so a caller can try one table after another with the same
// variable.
template <size_t N>
bool LookupModifierName(v8::Isolate* isolate,
                        v8::Local<v8::Value> value,
                        const NameTable<N>& table,
                        int32_t* out) {
  std::string text;
  if (!gin::ConvertFromV8(isolate, value, &text)) {
    return false;
  }
  // An empty range means the name is not in this table.
  auto [first, last] = FindModifierEntry(table, FoldAsciiCase(text));
  if (first == last) {
    return false;
  }
  *out = first->value;
  return true;
}

bool IsKeyboardType(int32_t type) {
  // As unsigned, the undefined type -1 becomes 4294967295 and falls above the range.
  const uint32_t value = static_cast<uint32_t>(type);
  return value >= WebInputEvent::kRawKeyDown && value <= WebInputEvent::kChar;
}

// One comparison covers both ends: mouse types count up from 0 to `kContextMenu`, and the cast
// turns -1 into a huge value that fails the test.
bool IsMouseType(int32_t type) {
  return static_cast<uint32_t>(type) <= WebInputEvent::kContextMenu;
}

// Names of the table entries whose bit is set, in table order.
v8::Local<v8::Value> ModifierNamesToV8(v8::Isolate* isolate,
                                       int32_t modifiers) {
  std::vector<std::string_view> list;
  for (const NameTableEntry& entry : kModifierNames) {
    if (modifiers & entry.value) {
      list.push_back(entry.text);
    }
  }
  v8::Local<v8::Array> array =
      v8::Array::New(isolate, static_cast<int>(list.size()));
  for (size_t i = 0; i < list.size(); ++i) {
    // `Check` ends the process if a store throws, so no partly filled array is returned.
    array
        ->Set(isolate->GetCurrentContext(), static_cast<uint32_t>(i),
              EnumToV8String(isolate, list[i]))
        .Check();
  }
  return array;
}

// Carries over five modifiers and drops the rest, such as num lock, key side and mouse buttons.
// Left shift, `kShiftKey | kIsLeft`, becomes plain `EF_SHIFT_DOWN`.
int ModifiersToEventFlags(int32_t modifiers) {
  int flags = ui::EF_NONE;
  if (modifiers & WebInputEvent::kShiftKey) {
    flags |= ui::EF_SHIFT_DOWN;
  }
  if (modifiers & WebInputEvent::kControlKey) {
    flags |= ui::EF_CONTROL_DOWN;
  }
  if (modifiers & WebInputEvent::kAltKey) {
    flags |= ui::EF_ALT_DOWN;
  }
  if (modifiers & WebInputEvent::kMetaKey) {
    flags |= ui::EF_COMMAND_DOWN;
  }
  if (modifiers & WebInputEvent::kCapsLockOn) {
    flags |= ui::EF_CAPS_LOCK_ON;
  }
  return flags;
}

// The flag a modifier key adds to an accelerator; `EF_NONE` for other keys.
int AcceleratorModifierFlag(ui::KeyboardCode code) {
  switch (code) {
    case ui::VKEY_SHIFT:
      return ui::EF_SHIFT_DOWN;
    case ui::VKEY_CONTROL:
      return ui::EF_CONTROL_DOWN;
    case ui::VKEY_MENU:
      return ui::EF_ALT_DOWN;
    case ui::VKEY_LWIN:
      return ui::EF_COMMAND_DOWN;
    case ui::VKEY_ALTGR:
      return ui::EF_ALTGR_DOWN;
    default:
      return ui::EF_NONE;
  }
}

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    // Where `char` is signed, bytes from 0x80 up are negative and would pass the comparison
    // without the cast.
    if (static_cast<unsigned char>(c) > 0x7F) {
      return false;
    }
  }
  return true;
}

// The numbers are those of the DOM's `KeyboardEvent.location`: 0 standard, 1 left, 2 right, 3
// numeric keypad. The keypad bit is tested first, so it wins over a side bit.
int32_t LocationOf(int32_t modifiers) {
  if (modifiers & WebInputEvent::kIsKeyPad) {
    return 3;
  }
  if (modifiers & WebInputEvent::kIsLeft) {
    return 1;
  }
  if (modifiers & WebInputEvent::kIsRight) {
    return 2;
  }
  return 0;
}

}  // namespace

// Splits at "+" and sorts each piece into a modifier flag or the key. "Ctrl+Shift+A" gives 0x4,
// then 0x2, so the flags are 0x6, and "A", which has no flag, becomes the key. `out` is written
// only on success.
bool ParseAcceleratorString(std::string_view text, ui::Accelerator* out) {
  if (!IsAscii(text)) {
    LOG(ERROR) << names::kNonAsciiAcceleratorError
               << names::kAcceleratorTextDelimiter << text
               << names::kAcceleratorTextDelimiter;
    return false;
  }
  int modifiers = ui::EF_NONE;
  ui::KeyboardCode key = ui::VKEY_UNKNOWN;
  std::optional<char16_t> shifted;
  // Empty pieces are dropped, so "Ctrl++A" reads like "Ctrl+A", while "Ctrl++" is left with no key
  // and is rejected.
  for (const std::string& token : base::SplitString(
           text, "+", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
    const ui::KeyboardCode code = KeyCodeForKeyName(token, &shifted);
    // A name that yields a shifted character implies Shift even when the text does not spell it
    // out.
    if (shifted) {
      modifiers |= ui::EF_SHIFT_DOWN;
    }
    const int flag = AcceleratorModifierFlag(code);
    if (flag != ui::EF_NONE) {
      modifiers |= flag;
      continue;
    }
    // The last key named wins, an unknown name included.
    key = code;
  }
  // Also reached for an empty text and for one made of modifiers alone, since neither ever sets
  // `key`.
  if (key == ui::VKEY_UNKNOWN) {
    LOG(WARNING) << text << names::kInvalidAcceleratorWarning;
    return false;
  }
  *out = ui::Accelerator(shifted, key, ui::Accelerator::KeyState::kPressed,
                         modifiers);
  return true;
}

// A non-string fails before parsing starts, so nothing is logged for it.
bool ConvertV8ToAccelerator(v8::Isolate* isolate,
                            v8::Local<v8::Value> value,
                            ui::Accelerator* out) {
  std::string text;
  return gin::ConvertFromV8(isolate, value, &text) &&
         ParseAcceleratorString(text, out);
}

v8::Local<v8::Value> ConvertEventFlagsToV8(v8::Isolate* isolate, int flags) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  const std::pair<const char*, int> keys[] = {
      {names::kShiftKey, ui::EF_SHIFT_DOWN},
      {names::kCtrlKey, ui::EF_CONTROL_DOWN},
      {names::kAltKey, ui::EF_ALT_DOWN},
      {names::kMetaKey, ui::EF_COMMAND_DOWN},
  };
  // Flags that are not set are stored as false rather than left out: 0x6 gives shift and control
  // true, alt and meta false.
  for (const auto& [key, flag] : keys) {
    if (!object
             ->Set(context, gin::StringToV8(isolate, key),
                   v8::Boolean::New(isolate, (flags & flag) != 0))
             .FromMaybe(false)) {
      // The empty handle tells the caller that a store failed; the half-built object is dropped.
      return {};
    }
  }
  return object;
}

bool InputEventTypeFromString(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              int32_t* out) {
  std::string text;
  gin::ConvertFromV8(isolate, value, &text);
  const std::string folded = FoldAsciiCase(text);
  // The list is indexed by event type, not sorted by name, hence the scan. It starts with the name
  // of type -1, so a match at index 0 gives -1 and one at index 1 gives 0.
  for (size_t i = 0; i < std::size(names::kInputEventTypeNames); ++i) {
    if (FoldAsciiCase(names::kInputEventTypeNames[i]) == folded) {
      *out = static_cast<int32_t>(i) - 1;
      return true;
    }
  }
  return false;
}

v8::Local<v8::Value> ConvertInputEventTypeToV8(v8::Isolate* isolate,
                                               const int32_t* type) {
  // Guards the array access below, where the index is the type plus one: -1 reads entry 0 and 41
  // reads entry 42. A value out of range ends the process.
  CHECK(*type >= -1 && *type <= WebInputEvent::kLastType);
  return EnumToV8String(isolate, names::kInputEventTypeNames[*type + 1]);
}

// The key is free, but its value is always parsed as an input event type name. A missing key and
// an unknown name both give false.
bool ReadEnumProperty(const ScriptDictionary& dictionary,
                      std::string_view key,
                      int32_t* out) {
  v8::Local<v8::Value> value;
  return dictionary.Has(key) && dictionary.GetValue(key, &value) &&
         InputEventTypeFromString(dictionary.isolate(), value, out);
}

// The result -1 is ambiguous: it stands for a failed read and equally for a value that names the
// undefined type.
int32_t ReadInputEventType(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  ScriptDictionary dictionary(isolate);
  int32_t type = WebInputEvent::kUndefined;
  if (!ConvertToDictionary(isolate, value, &dictionary) ||
      !ReadEnumProperty(dictionary, names::kType, &type)) {
    return WebInputEvent::kUndefined;
  }
  return type;
}

bool ConvertV8ToModifierList(v8::Isolate* isolate,
                             v8::Local<v8::Value> value,
                             std::vector<int32_t>* out) {
  if (!value->IsArray()) {
    return false;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = value.As<v8::Array>();
  std::vector<int32_t> modifiers;
  // The length is read again on each pass because `Get` can run a script getter that changes the
  // array.
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    int32_t bit = 0;
    // The main table is tried before the aliases. The first unknown name or throwing getter
    // rejects the whole list, not just that element.
    if (!array->Get(context, i).ToLocal(&element) ||
        !(LookupModifierName(isolate, element, kModifierNames, &bit) ||
          LookupModifierName(isolate, element, kModifierAliases, &bit))) {
      return false;
    }
    modifiers.push_back(bit);
  }
  *out = std::move(modifiers);
  return true;
}

bool ReadModifierListProperty(const ScriptDictionary& dictionary,
                              std::string_view key,
                              std::vector<int32_t>* out) {
  v8::Local<v8::Value> value;
  return dictionary.Has(key) && dictionary.GetValue(key, &value) &&
         ConvertV8ToModifierList(dictionary.isolate(), value, out);
}

// Nothing is written to `out` until the type has been read, so a failure here leaves it as it was.
bool ConvertV8ToInputEventBase(v8::Isolate* isolate,
                               v8::Local<v8::Value> value,
                               blink::WebInputEvent* out) {
  ScriptDictionary dictionary(isolate);
  int32_t type = WebInputEvent::kUndefined;
  if (!ConvertToDictionary(isolate, value, &dictionary) ||
      !ReadEnumProperty(dictionary, names::kType, &type)) {
    return false;
  }
  out->SetType(type);
  std::vector<int32_t> modifiers;
  // An empty list counts as a valid one and clears the modifiers, unlike an absent or invalid
  // list.
  if (ReadModifierListProperty(dictionary, names::kModifiers, &modifiers)) {
    int32_t bits = 0;
    for (int32_t bit : modifiers) {
      // Repeated names, or a name together with its alias, set the same bit once.
      bits |= bit;
    }
    out->SetModifiers(bits);
  }
  out->SetTimeStamp(base::TimeTicks::Now());
  return true;
}

// The downcasts trust the type number: an event whose type lies in the keyboard or mouse range
// must really be an object of that class.
v8::Local<v8::Value> ConvertInputEventToV8(v8::Isolate* isolate,
                                           const blink::WebInputEvent& event) {
  const int32_t type = event.GetType();
  if (IsKeyboardType(type)) {
    return ConvertKeyboardEventToV8(
        isolate, static_cast<const blink::WebKeyboardEvent&>(event));
  }
  if (IsMouseType(type)) {
    return ConvertMouseEventToV8(
        isolate, static_cast<const blink::WebMouseEvent&>(event));
  }
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  dictionary.SetValue(names::kType, ConvertInputEventTypeToV8(isolate, &type));
  dictionary.SetValue(names::kModifiers,
                      ModifierNamesToV8(isolate, event.GetModifiers()));
  dictionary.Set(names::kModifierBits, event.GetModifiers());
  return dictionary.GetHandle();
}

// Builds the event from a key name in steps that feed each other: base fields, key code, implied
// shift, physical code, DOM key and finally text. If the key name is missing, `out` already holds
// the new type, modifiers and time stamp.
bool ConvertV8ToNativeKeyboardEvent(v8::Isolate* isolate,
                                    v8::Local<v8::Value> value,
                                    blink::WebKeyboardEvent* out) {
  ScriptDictionary dictionary(isolate);
  std::string key_name;
  if (!ConvertToDictionary(isolate, value, &dictionary) ||
      !ConvertV8ToInputEventBase(isolate, value, out) ||
      !dictionary.Get(names::kKeyCode, &key_name)) {
    return false;
  }
  std::optional<char16_t> shifted;
  const ui::KeyboardCode key_code = KeyCodeForKeyName(key_name, &shifted);
  out->windows_key_code = key_code;
  if (shifted) {
    // Has to come after the base reader, which may replace all modifiers, and before the DOM key
    // lookup, which takes shift into account.
    out->SetModifiers(out->GetModifiers() | WebInputEvent::kShiftKey);
  }
  const ui::DomCode dom_code = ui::UsLayoutKeyboardCodeToDomCode(key_code);
  out->dom_code = static_cast<int32_t>(dom_code);
  ui::DomKey dom_key = 0;
  // The US layout is used whatever layout the user has. Without a mapping, `dom_key` keeps its
  // earlier value.
  if (ui::DomCodeToUsLayoutDomKey(
          dom_code, ModifiersToEventFlags(out->GetModifiers()), &dom_key)) {
    out->dom_key = static_cast<int32_t>(dom_key);
  }
  const int32_t type = out->GetType();
  // Only these two types get text; for others both text fields stay as they were.
  if (type == WebInputEvent::kRawKeyDown || type == WebInputEvent::kChar) {
    std::fill(std::begin(out->text), std::end(out->text), 0);
    std::fill(std::begin(out->unmodified_text), std::end(out->unmodified_text),
              0);
    const uint32_t key_value = static_cast<uint32_t>(out->dom_key);
    std::string text = key_name;
    // `size` counts UTF-8 bytes, so a single ASCII character is copied as written, whatever the
    // modifiers. A longer name gives way to the DOM key's own string when bit 22 of the key is set
    // and bit 21 is clear.
    if (key_name.size() > 1 && ((key_value >> 21) & 3) == 2) {
      text = ui::DomKeyToKeyString(key_value);
    }
    const std::u16string wide = base::UTF8ToUTF16(text);
    // At most three UTF-16 units are copied; the units after them stay 0 from the fill above.
    const size_t length = std::min<size_t>(wide.size(), 3);
    for (size_t i = 0; i < length; ++i) {
      out->text[i] = wide[i];
      out->unmodified_text[i] = wide[i];
    }
  }
  return true;
}

// Reports modifiers three ways: as separate booleans, as raw bits and as names. Composing shows up
// only in the first two, having no entry in the name table. The Windows key code and the text are
// not reported.
v8::Local<v8::Value> ConvertKeyboardEventToV8(
    v8::Isolate* isolate,
    const blink::WebKeyboardEvent& event) {
  const int32_t type = event.GetType();
  const int32_t modifiers = event.GetModifiers();
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  dictionary.SetValue(names::kType, ConvertInputEventTypeToV8(isolate, &type));
  dictionary.Set(names::kKey,
                 ui::DomKeyToKeyString(static_cast<ui::DomKey>(event.dom_key)));
  dictionary.Set(names::kCode, ui::DomCodeToCodeString(
                                   static_cast<ui::DomCode>(event.dom_code)));
  dictionary.Set(names::kIsAutoRepeat,
                 (modifiers & WebInputEvent::kIsAutoRepeat) != 0);
  dictionary.Set(names::kIsComposing,
                 (modifiers & WebInputEvent::kIsComposing) != 0);
  dictionary.Set(names::kShift, (modifiers & WebInputEvent::kShiftKey) != 0);
  dictionary.Set(names::kControl,
                 (modifiers & WebInputEvent::kControlKey) != 0);
  dictionary.Set(names::kAlt, (modifiers & WebInputEvent::kAltKey) != 0);
  dictionary.Set(names::kMeta, (modifiers & WebInputEvent::kMetaKey) != 0);
  dictionary.Set(names::kLocation, LocationOf(modifiers));
  dictionary.Set(names::kModifierBits, modifiers);
  dictionary.SetValue(names::kModifiers, ModifierNamesToV8(isolate, modifiers));
  return dictionary.GetHandle();
}

bool ConvertV8ToKeyboardEvent(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              input::NativeWebKeyboardEvent* out) {
  ScriptDictionary dictionary(isolate);
  if (!ConvertToDictionary(isolate, value, &dictionary) ||
      !ConvertV8ToNativeKeyboardEvent(isolate, value, out)) {
    return false;
  }
  // The result is ignored because the flag is optional and its absence must not fail the event.
  dictionary.Get(names::kSkipIfUnhandled, &out->skip_if_unhandled);
  return true;
}

v8::Local<v8::Value> ConvertNativeKeyboardEventToV8(
    v8::Isolate* isolate,
    const input::NativeWebKeyboardEvent& event) {
  // Binding a reference to the base class selects the shared writer without copying the event.
  const blink::WebKeyboardEvent& keyboard_event = event;
  return ConvertKeyboardEventToV8(isolate, keyboard_event);
}

}  // namespace vireo
