#ifndef SRC_BRIDGE_CONVERTERS_INPUT_EVENT_CONVERTERS_H_
#define SRC_BRIDGE_CONVERTERS_INPUT_EVENT_CONVERTERS_H_

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/blink/public/common/input/web_input_event.h"
#include "platform/content/public/common/input/native_web_keyboard_event.h"
#include "platform/ui/base/accelerators/accelerator.h"
#include "src/bridge/script_dictionary.h"

// Converters of input events, their types and modifiers, and keyboard
// accelerators. Readers return false for a value of the wrong shape and may
// leave their output partly written; a failed optional key leaves its
// field. All run on the isolate's thread in its current context.

namespace vireo {

// "Ctrl+Shift+A": modifier names and exactly one key name, joined by "+".
// Logs and returns false for a text that does not parse.
bool ParseAcceleratorString(std::string_view text, ui::Accelerator* out);
// A string through `ParseAcceleratorString`.
bool ConvertV8ToAccelerator(v8::Isolate* isolate,
                            v8::Local<v8::Value> value,
                            ui::Accelerator* out);

// The type a name stands for, in any letter case; a non-string reads as
// "" and matches nothing.
// The input-event object of an activation's event flags: shift (0x2),
// control (0x4), alt (0x8) and command (0x10) as booleans.
v8::Local<v8::Value> ConvertEventFlagsToV8(v8::Isolate* isolate, int flags);

bool InputEventTypeFromString(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              int32_t* out);
// `type` must be -1 to 41.
v8::Local<v8::Value> ConvertInputEventTypeToV8(v8::Isolate* isolate,
                                               const int32_t* type);
// Checked read of "type".
bool ReadEnumProperty(const ScriptDictionary& dictionary,
                      std::string_view key,
                      int32_t* out);
// The type named under "type", or -1.
int32_t ReadInputEventType(v8::Isolate* isolate, v8::Local<v8::Value> value);

// Type (required) and modifiers (kept when absent or invalid); the time
// stamp is now.
bool ConvertV8ToInputEventBase(v8::Isolate* isolate,
                               v8::Local<v8::Value> value,
                               blink::WebInputEvent* out);
// Each element a modifier name in any letter case; the output is replaced
// only when every name is known.
bool ConvertV8ToModifierList(v8::Isolate* isolate,
                             v8::Local<v8::Value> value,
                             std::vector<int32_t>* out);
bool ReadModifierListProperty(const ScriptDictionary& dictionary,
                              std::string_view key,
                              std::vector<int32_t>* out);

// By the event's type: keyboard and mouse events in full, others as their
// type and modifiers.
v8::Local<v8::Value> ConvertInputEventToV8(v8::Isolate* isolate,
                                           const blink::WebInputEvent& event);

// A keyboard event named by its "keyCode" key name.
bool ConvertV8ToNativeKeyboardEvent(v8::Isolate* isolate,
                                    v8::Local<v8::Value> value,
                                    blink::WebKeyboardEvent* out);
v8::Local<v8::Value> ConvertKeyboardEventToV8(
    v8::Isolate* isolate,
    const blink::WebKeyboardEvent& event);
// As `ConvertV8ToNativeKeyboardEvent`, and the skip flag.
bool ConvertV8ToKeyboardEvent(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              input::NativeWebKeyboardEvent* out);
// The skip flag is not reported.
v8::Local<v8::Value> ConvertNativeKeyboardEventToV8(
    v8::Isolate* isolate,
    const input::NativeWebKeyboardEvent& event);

// Mouse events (the button is 0 when absent or unknown).
bool ConvertV8ToMouseEvent(v8::Isolate* isolate,
                           v8::Local<v8::Value> value,
                           blink::WebMouseEvent* out);
v8::Local<v8::Value> ConvertMouseEventToV8(v8::Isolate* isolate,
                                           const blink::WebMouseEvent& event);
bool ConvertV8ToMouseWheelEvent(v8::Isolate* isolate,
                                v8::Local<v8::Value> value,
                                blink::WebMouseWheelEvent* out);
// Checked read of a button name ("left", "middle", "right", any case).
bool ReadMouseButtonProperty(const ScriptDictionary& dictionary,
                             std::string_view key,
                             int32_t* out);
// Null outside -1 to 5.
v8::Local<v8::Value> ConvertMouseButtonToV8(v8::Isolate* isolate,
                                            const int32_t* button);

// Fails only for a non-object or an unknown screen name.
bool ConvertV8ToDeviceEmulationParams(v8::Isolate* isolate,
                                      v8::Local<v8::Value> value,
                                      blink::DeviceEmulationParams* out);

}  // namespace vireo

#endif  // SRC_BRIDGE_CONVERTERS_INPUT_EVENT_CONVERTERS_H_
