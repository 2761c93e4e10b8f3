/*
 * Converts mouse events, wheel events and device emulation parameters from script objects into
 * blink structures, and mouse events and buttons back again. Reading works in layers: the wheel
 * converter calls the mouse converter, which hands the event to ConvertV8ToInputEventBase before
 * it adds its own fields. Few properties are required; for the others a failed read is ignored or
 * replaced by a default. More button names can be written than read.
 */
#include <v8-primitive.h>

#include "platform/base/functional/bind.h"
#include "platform/gin/converter.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/converters/converter_names.h"
#include "src/bridge/converters/geometry_converters.h"
#include "src/bridge/converters/input_event_converters.h"
#include "src/bridge/converters/name_lookup.h"

namespace vireo {
namespace {

namespace names = converter_names;
using blink::WebMouseEvent;

// Buttons -1 to 5, indexed by button + 1.
constexpr const char* kButtonNames[] = {
    names::kButtonNone,   names::kButtonLeft, names::kButtonMiddle,
    names::kButtonRight,  names::kButtonBack, names::kButtonForward,
    names::kButtonEraser,
};
// Keeps the array in step with the range test in ConvertMouseButtonToV8, which lets through -1 to
// 5, seven values.
static_assert(std::size(kButtonNames) == 7);

// Only these three names are accepted from script, although ConvertMouseButtonToV8 can write
// seven.
constexpr NameTable<3> kReadableButtons = {{
    {names::kButtonLeft, static_cast<int32_t>(WebMouseEvent::Button::kLeft)},
    {names::kButtonMiddle,
     static_cast<int32_t>(WebMouseEvent::Button::kMiddle)},
    {names::kButtonRight, static_cast<int32_t>(WebMouseEvent::Button::kRight)},
}};
// Entries have to stay in sorted order; a new one in the wrong place stops the build.
static_assert(IsNameTableSorted(kReadableButtons));

// Gives FoldAsciiCase the in-place form that ConvertStringToEnum3 takes as its callback.
void FoldCase(std::string* text) {
  *text = FoldAsciiCase(*text);
}

// Checked reads through this module's readers.
template <typename Converter, typename T>
bool ReadWith(const ScriptDictionary& dictionary,
              std::string_view key,
              Converter converter,
              T* out) {
  // A missing key, a failed read and a failed conversion all give false, so callers cannot tell
  // them apart.
  v8::Local<v8::Value> value;
  return dictionary.Has(key) && dictionary.GetValue(key, &value) &&
         converter(dictionary.isolate(), value, out);
}

}  // namespace

// Leaves the default to the caller: ConvertV8ToMouseEvent chooses the left button when this
// returns false.
bool ReadMouseButtonProperty(const ScriptDictionary& dictionary,
                             std::string_view key,
                             int32_t* out) {
  v8::Local<v8::Value> value;
  return dictionary.Has(key) && dictionary.GetValue(key, &value) &&
         ConvertStringToEnum3(dictionary.isolate(), value, kReadableButtons,
                              out, base::BindOnce(&FoldCase));
}

v8::Local<v8::Value> ConvertMouseButtonToV8(v8::Isolate* isolate,
                                            const int32_t* button) {
  // Guards the array index below: -1 becomes index 0 and 5 becomes index 6, the last one. Any
  // other number gives null.
  if (*button < -1 || *button > 5) {
    return v8::Null(isolate);
  }
  return EnumToV8String(isolate, kButtonNames[*button + 1]);
}

bool ConvertV8ToMouseEvent(v8::Isolate* isolate,
                           v8::Local<v8::Value> value,
                           blink::WebMouseEvent* out) {
  ScriptDictionary dictionary(isolate);
  float x = 0;
  float y = 0;
  // The base fields, x and y are the only required parts. The base converter gets `out` before x
  // and y are read, so the event may be partly filled when this returns false.
  if (!ConvertToDictionary(isolate, value, &dictionary) ||
      !ConvertV8ToInputEventBase(isolate, value, out) ||
      !dictionary.Get(names::kX, &x) || !dictionary.Get(names::kY, &y)) {
    return false;
  }
  out->SetPositionInWidget(x, y);
  // A missing button and a name outside kReadableButtons both end up as the left button.
  if (!ReadMouseButtonProperty(dictionary, names::kButton, &out->button)) {
    out->button = static_cast<int32_t>(WebMouseEvent::Button::kLeft);
  }
  // Missing screen coordinates become 0; they are not derived from x and y.
  float global_x = 0;
  float global_y = 0;
  if (!dictionary.Get(names::kGlobalX, &global_x)) {
    global_x = 0;
  }
  if (!dictionary.Get(names::kGlobalY, &global_y)) {
    global_y = 0;
  }
  out->SetPositionInScreen(global_x, global_y);
  // These results are ignored, so a missing or unreadable value does not fail the conversion.
  dictionary.Get(names::kMovementX, &out->movement_x);
  dictionary.Get(names::kMovementY, &out->movement_y);
  dictionary.Get(names::kClickCount, &out->click_count);
  return true;
}

v8::Local<v8::Value> ConvertMouseEventToV8(v8::Isolate* isolate,
                                           const blink::WebMouseEvent& event) {
  // Copied to a local because ConvertInputEventTypeToV8 takes a pointer, and GetType() returns no
  // object to point at.
  const int32_t type = event.GetType();
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  dictionary.SetValue(names::kType, ConvertInputEventTypeToV8(isolate, &type));
  dictionary.Set(names::kClickCount, event.click_count);
  dictionary.Set(names::kMovementX, event.movement_x);
  dictionary.Set(names::kMovementY, event.movement_y);
  dictionary.SetValue(names::kButton,
                      ConvertMouseButtonToV8(isolate, &event.button));
  dictionary.Set(names::kGlobalX, event.PositionInScreen().x());
  dictionary.Set(names::kGlobalY, event.PositionInScreen().y());
  dictionary.Set(names::kX, event.PositionInWidget().x());
  dictionary.Set(names::kY, event.PositionInWidget().y());
  return dictionary.GetHandle();
}

bool ConvertV8ToMouseWheelEvent(v8::Isolate* isolate,
                                v8::Local<v8::Value> value,
                                blink::WebMouseWheelEvent* out) {
  ScriptDictionary dictionary(isolate);
  // The mouse converter makes its own dictionary from the same value; this one serves the wheel
  // properties.
  if (!ConvertToDictionary(isolate, value, &dictionary) ||
      !ConvertV8ToMouseEvent(isolate, value, out)) {
    return false;
  }
  dictionary.Get(names::kDeltaX, &out->delta_x);
  dictionary.Get(names::kDeltaY, &out->delta_y);
  dictionary.Get(names::kWheelTicksX, &out->wheel_ticks_x);
  dictionary.Get(names::kWheelTicksY, &out->wheel_ticks_y);
  dictionary.Get(names::kAccelerationRatioX, &out->acceleration_ratio_x);
  dictionary.Get(names::kAccelerationRatioY, &out->acceleration_ratio_y);
  // Precise units need the property to be both readable and true; otherwise the deltas count as
  // plain pixels.
  bool precise = false;
  out->delta_units =
      dictionary.Get(names::kHasPreciseScrollingDeltas, &precise) && precise
          ? blink::WebMouseWheelEvent::kPrecisePixel
          : blink::WebMouseWheelEvent::kPixel;
  // Must follow the choice of units above, because an explicit false overrides it with page units.
  // It must also follow the mouse conversion, so that the control bit is cleared from the event's
  // final modifiers. A missing property changes nothing.
  bool can_scroll = true;
  if (dictionary.Get(names::kCanScroll, &can_scroll) && !can_scroll) {
    out->delta_units = blink::WebMouseWheelEvent::kPage;
    out->SetModifiers(out->GetModifiers() & ~blink::WebInputEvent::kControlKey);
  }
  return true;
}

bool ConvertV8ToDeviceEmulationParams(v8::Isolate* isolate,
                                      v8::Local<v8::Value> value,
                                      blink::DeviceEmulationParams* out) {
  ScriptDictionary dictionary(isolate);
  if (!ConvertToDictionary(isolate, value, &dictionary)) {
    return false;
  }
  // Read first because an unknown name is the only error once the value is a dictionary. Returning
  // here leaves `out` untouched.
  std::string screen;
  if (dictionary.Get(names::kScreenPosition, &screen)) {
    // Folding makes the comparison ignore ASCII case.
    screen = FoldAsciiCase(screen);
    if (screen == names::kScreenDesktop) {
      out->screen_type = blink::DeviceEmulationParams::ScreenType::kDesktop;
    } else if (screen == names::kScreenMobile) {
      out->screen_type = blink::DeviceEmulationParams::ScreenType::kMobile;
    } else {
      return false;
    }
  }
  // Optional, like everything from here on: the results of the reads are dropped and the function
  // still succeeds.
  ReadWith(dictionary, names::kScreenSize, &ConvertV8ToSize, &out->screen_size);
  // Read into a local so that `out` gets a position only after a successful conversion.
  gfx::Point view_position;
  if (ReadWith(dictionary, names::kViewPosition, &ConvertV8ToPoint,
               &view_position)) {
    out->view_position = view_position;
  }
  dictionary.Get(names::kDeviceScaleFactor, &out->device_scale_factor);
  ReadWith(dictionary, names::kViewSize, &ConvertV8ToSize, &out->view_size);
  dictionary.Get(names::kScale, &out->scale);
  return true;
}

}  // namespace vireo
