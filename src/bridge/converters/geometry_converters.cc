/*
 * Converts points, sizes, rectangles, insets, colors, displays and window edges between native
 * records and script values. The geometry readers open the value as a dictionary, require every
 * key, and write the output only after all reads succeed. They differ in how they treat fractions:
 * integer points round, insets truncate and rectangles grow to whole units. Displays are assembled
 * from the point, size and rectangle writers, while support states and edges are mapped to fixed
 * names.
 */
#include "src/bridge/converters/geometry_converters.h"

#include <v8-object.h>

#include <cmath>
#include <limits>
#include <string_view>

#include "platform/gin/converter.h"
#include "platform/ui/gfx/geometry/rect_f.h"
#include "src/bridge/converters/basic_converters.h"
#include "src/bridge/converters/converter_names.h"
#include "src/bridge/converters/name_lookup.h"
#include "src/bridge/script_dictionary.h"
#include "src/common/color_util.h"

namespace vireo {
namespace {

namespace names = converter_names;

// Truncates toward zero, saturating at the int range; NaN is 0.
int32_t TruncateToInt32(double value) {
  // This test must come first: comparisons with NaN are false, so it would pass both range checks
  // and reach a cast that is undefined for it.
  if (std::isnan(value)) {
    return 0;
  }
  // The limits are tested before the cast because casting a double outside the int range is
  // undefined. So 3e9 gives 2147483647 and -3e9 gives -2147483648.
  if (value >= std::numeric_limits<int32_t>::max()) {
    return std::numeric_limits<int32_t>::max();
  }
  if (value <= std::numeric_limits<int32_t>::min()) {
    return std::numeric_limits<int32_t>::min();
  }
  // Drops the fraction, so 2.9 becomes 2 and -2.9 becomes -2.
  return static_cast<int32_t>(value);
}

// Reads `key` of an object value by plain read.
template <typename T>
bool ReadKey(const ScriptDictionary& dictionary, std::string_view key, T* out) {
  // The type of out selects the conversion, so the caller's choice of double, float or int32_t
  // decides how a script number is read.
  return dictionary.GetWithoutCheck(key, out);
}

const char* SupportName(int value) {
  switch (value) {
    case 1:
      return names::kSupportAvailable;
    case 2:
      return names::kSupportUnavailable;
    default:
      return names::kSupportUnknown;
  }
}

// Indexed by edge.
constexpr const char* kEdgeNames[] = {
    names::kEdgeLeft,       names::kEdgeRight,       names::kEdgeTop,
    names::kEdgeTopLeft,    names::kEdgeTopRight,    names::kEdgeBottom,
    names::kEdgeBottomLeft, names::kEdgeBottomRight,
};
// The position in the table is the edge number, so a name left out would shift those after it;
// this check stops such a table from compiling.
static_assert(std::size(kEdgeNames) == 8);

}  // namespace

v8::Local<v8::Value> ConvertPointToV8(v8::Isolate* isolate,
                                      const gfx::Point& point) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  dictionary.Set(names::kX, point.x());
  dictionary.Set(names::kY, point.y());
  return dictionary.GetHandle();
}

bool ConvertV8ToPoint(v8::Isolate* isolate,
                      v8::Local<v8::Value> value,
                      gfx::Point* out) {
  ScriptDictionary dictionary(isolate);
  double x = 0;
  double y = 0;
  if (!ConvertToDictionary(isolate, value, &dictionary) ||
      !ReadKey(dictionary, names::kX, &x) ||
      !ReadKey(dictionary, names::kY, &y)) {
    return false;
  }
  *out = gfx::Point(TruncateToInt32(std::round(x)),
                    TruncateToInt32(std::round(y)));
  return true;
}

v8::Local<v8::Value> ConvertPointFToV8(v8::Isolate* isolate,
                                       const gfx::PointF& point) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  dictionary.Set(names::kX, point.x());
  dictionary.Set(names::kY, point.y());
  return dictionary.GetHandle();
}

bool ConvertV8ToPointF(v8::Isolate* isolate,
                       v8::Local<v8::Value> value,
                       gfx::PointF* out) {
  ScriptDictionary dictionary(isolate);
  // Floats keep fractions but hold about 24 bits of precision, so 16777217 is stored as 16777216.
  float x = 0;
  float y = 0;
  if (!ConvertToDictionary(isolate, value, &dictionary) ||
      !ReadKey(dictionary, names::kX, &x) ||
      !ReadKey(dictionary, names::kY, &y)) {
    return false;
  }
  *out = gfx::PointF(x, y);
  return true;
}

v8::Local<v8::Value> ConvertSizeToV8(v8::Isolate* isolate,
                                     const gfx::Size& size) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  dictionary.Set(names::kWidth, size.width());
  dictionary.Set(names::kHeight, size.height());
  return dictionary.GetHandle();
}

bool ConvertV8ToSize(v8::Isolate* isolate,
                     v8::Local<v8::Value> value,
                     gfx::Size* out) {
  ScriptDictionary dictionary(isolate);
  // Read straight as integers, without the rounding that points get, so the int32_t conversion
  // decides what happens to a fraction.
  int32_t width = 0;
  int32_t height = 0;
  if (!ConvertToDictionary(isolate, value, &dictionary) ||
      !ReadKey(dictionary, names::kWidth, &width) ||
      !ReadKey(dictionary, names::kHeight, &height)) {
    return false;
  }
  // The size record stores anything below 1 as 0.
  *out = gfx::Size(width, height);
  return true;
}

v8::Local<v8::Value> ConvertRectToV8(v8::Isolate* isolate,
                                     const gfx::Rect& rect) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  dictionary.Set(names::kX, rect.x());
  dictionary.Set(names::kY, rect.y());
  dictionary.Set(names::kWidth, rect.width());
  dictionary.Set(names::kHeight, rect.height());
  return dictionary.GetHandle();
}

// The four values are read as floats and widened to the smallest integer rectangle that covers
// them. With x 0.5 and width 10 the span runs from 0.5 to 10.5, giving x 0 and width 11, so no
// part of the area is cut off.
bool ConvertV8ToRect(v8::Isolate* isolate,
                     v8::Local<v8::Value> value,
                     gfx::Rect* out) {
  ScriptDictionary dictionary(isolate);
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  if (!ConvertToDictionary(isolate, value, &dictionary) ||
      !ReadKey(dictionary, names::kX, &x) ||
      !ReadKey(dictionary, names::kY, &y) ||
      !ReadKey(dictionary, names::kWidth, &width) ||
      !ReadKey(dictionary, names::kHeight, &height)) {
    return false;
  }
  *out = gfx::ToEnclosingRect(gfx::RectF(x, y, width, height));
  return true;
}

bool ConvertV8ToInsets(v8::Isolate* isolate,
                       v8::Local<v8::Value> value,
                       gfx::Insets* out) {
  ScriptDictionary dictionary(isolate);
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  if (!ConvertToDictionary(isolate, value, &dictionary) ||
      !ReadKey(dictionary, names::kTop, &top) ||
      !ReadKey(dictionary, names::kLeft, &left) ||
      !ReadKey(dictionary, names::kBottom, &bottom) ||
      !ReadKey(dictionary, names::kRight, &right)) {
    return false;
  }
  gfx::Insets insets;
  // Sides are truncated, not rounded: 2.9 gives 2 here, while a point coordinate of 2.9 gives 3.
  insets.set_top(TruncateToInt32(top));
  insets.set_left(TruncateToInt32(left));
  insets.set_bottom(TruncateToInt32(bottom));
  insets.set_right(TruncateToInt32(right));
  *out = insets;
  return true;
}

v8::Local<v8::Value> ConvertDisplayToV8(v8::Isolate* isolate,
                                        const display::Display& display) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  dictionary.Set(names::kAccelerometerSupport,
                 SupportName(display.accelerometer_support()));
  // Nested objects are already script values and go in through SetValue, whereas Set converts a
  // native value first.
  dictionary.SetValue(names::kBounds,
                      ConvertRectToV8(isolate, display.bounds()));
  dictionary.Set(names::kColorDepth, display.color_depth());
  dictionary.Set(names::kColorSpace, display.ColorSpaceText());
  dictionary.Set(names::kDepthPerComponent, display.depth_per_component());
  dictionary.Set(names::kDetected, display.detected());
  dictionary.Set(names::kDisplayFrequency, display.display_frequency());
  dictionary.Set(names::kId, display.id());
  dictionary.Set(names::kInternal, display.IsInternal());
  dictionary.Set(names::kLabel, display.label());
  dictionary.SetValue(names::kMaximumCursorSize,
                      ConvertSizeToV8(isolate, display.maximum_cursor_size()));
  dictionary.Set(names::kMonochrome, display.is_monochrome());
  dictionary.SetValue(names::kNativeOrigin,
                      ConvertPointToV8(isolate, display.native_origin()));
  dictionary.Set(names::kRotation, display.RotationAsDegree());
  dictionary.Set(names::kScaleFactor, display.device_scale_factor());
  // The size repeats the width and height of bounds, as workAreaSize does for workArea, so each
  // pair must come from the same rectangle to agree.
  dictionary.SetValue(names::kSize,
                      ConvertSizeToV8(isolate, display.bounds().size()));
  dictionary.SetValue(names::kWorkArea,
                      ConvertRectToV8(isolate, display.work_area()));
  dictionary.SetValue(names::kWorkAreaSize,
                      ConvertSizeToV8(isolate, display.work_area().size()));
  dictionary.Set(names::kTouchSupport, SupportName(display.touch_support()));
  return dictionary.GetHandle();
}

v8::Local<v8::Value> ConvertWindowEdgeToV8(v8::Isolate* isolate, int32_t edge) {
  // Checks both ends before indexing: 7 gives "bottom-right", while -1 and 8 give "unknown". The
  // cast keeps the comparison signed, and the limit follows the table's size.
  if (edge < 0 || edge >= static_cast<int32_t>(std::size(kEdgeNames))) {
    return EnumToV8String(isolate, names::kEdgeUnknown);
  }
  return EnumToV8String(isolate, kEdgeNames[edge]);
}

// Fails only when the value does not convert to a string. A text that cannot be parsed as a color
// still succeeds and yields 0xFFFFFFFF, so a true result does not prove that the text named a
// color.
bool ConvertV8ToColor(v8::Isolate* isolate,
                      v8::Local<v8::Value> value,
                      uint32_t* out) {
  std::string text;
  if (!gin::ConvertFromV8(isolate, value, &text)) {
    return false;
  }
  *out = ParseColorString(text).value_or(0xFFFFFFFF);
  return true;
}

}  // namespace vireo
