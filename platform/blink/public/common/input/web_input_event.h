#ifndef PLATFORM_BLINK_PUBLIC_COMMON_INPUT_WEB_INPUT_EVENT_H_
#define PLATFORM_BLINK_PUBLIC_COMMON_INPUT_WEB_INPUT_EVENT_H_

#include <cstdint>
#include <optional>

#include "platform/base/time/time.h"
#include "platform/ui/gfx/geometry/point.h"
#include "platform/ui/gfx/geometry/size.h"

namespace blink {

// An input event as the engine delivers it to a page.
class WebInputEvent {
 public:
  enum Type : int32_t {
    kUndefined = -1,
    kMouseDown = 0,
    kMouseUp = 1,
    kMouseMove = 2,
    kMouseEnter = 3,
    kMouseLeave = 4,
    kContextMenu = 5,
    kMouseWheel = 6,
    kRawKeyDown = 7,
    kKeyDown = 8,
    kKeyUp = 9,
    kChar = 10,
    kLastType = 41,
  };

  // Bits of `modifiers()`.
  enum Modifiers : int32_t {
    kShiftKey = 1 << 0,
    kControlKey = 1 << 1,
    kAltKey = 1 << 2,
    kMetaKey = 1 << 3,
    kIsKeyPad = 1 << 4,
    kIsAutoRepeat = 1 << 5,
    kLeftButtonDown = 1 << 6,
    kMiddleButtonDown = 1 << 7,
    kRightButtonDown = 1 << 8,
    kCapsLockOn = 1 << 9,
    kNumLockOn = 1 << 10,
    kIsLeft = 1 << 11,
    kIsRight = 1 << 12,
    kAltGrKey = 1 << 13,
    kIsComposing = 1 << 14,
    kFnKey = 1 << 15,
    kSymbolKey = 1 << 16,
  };

  WebInputEvent() = default;
  WebInputEvent(int32_t type, int32_t modifiers, base::TimeTicks time_stamp)
      : type_(type), modifiers_(modifiers), time_stamp_(time_stamp) {}
  virtual ~WebInputEvent() = default;

  int32_t GetType() const { return type_; }
  void SetType(int32_t type) { type_ = type; }
  int32_t GetModifiers() const { return modifiers_; }
  void SetModifiers(int32_t modifiers) { modifiers_ = modifiers; }
  base::TimeTicks TimeStamp() const { return time_stamp_; }
  void SetTimeStamp(base::TimeTicks time_stamp) { time_stamp_ = time_stamp; }

 private:
  int32_t type_ = kUndefined;
  int32_t modifiers_ = 0;
  base::TimeTicks time_stamp_;
};

// A key press, release or character.
class WebKeyboardEvent : public WebInputEvent {
 public:
  static constexpr int kTextLengthCap = 4;

  WebKeyboardEvent() = default;
  WebKeyboardEvent(int32_t type, int32_t modifiers, base::TimeTicks time_stamp)
      : WebInputEvent(type, modifiers, time_stamp) {}

  // A Windows virtual-key code.
  int32_t windows_key_code = 0;
  // The physical key (`ui::DomCode`) and its meaning (`ui::DomKey`).
  int32_t dom_code = 0;
  int32_t dom_key = 0;
  char16_t text[kTextLengthCap] = {};
  char16_t unmodified_text[kTextLengthCap] = {};
};

// A mouse event at a position of the page's widget.
class WebMouseEvent : public WebInputEvent {
 public:
  enum class Button : int32_t {
    kNoButton = -1,
    kLeft = 0,
    kMiddle = 1,
    kRight = 2,
    kBack = 3,
    kForward = 4,
    kEraser = 5,
  };

  WebMouseEvent() = default;

  gfx::PointF PositionInWidget() const { return position_; }
  void SetPositionInWidget(float x, float y) { position_ = gfx::PointF(x, y); }
  gfx::PointF PositionInScreen() const { return screen_position_; }
  void SetPositionInScreen(float x, float y) {
    screen_position_ = gfx::PointF(x, y);
  }

  // Raw: scripts may name no button of the enumeration.
  int32_t button = static_cast<int32_t>(Button::kNoButton);
  int32_t movement_x = 0;
  int32_t movement_y = 0;
  int32_t click_count = 0;

 private:
  gfx::PointF position_;
  gfx::PointF screen_position_;
};

// A wheel turn or a touchpad scroll.
class WebMouseWheelEvent : public WebMouseEvent {
 public:
  // The engine's scroll granularities that wheel events use.
  enum DeltaUnits : uint8_t {
    kPrecisePixel = 0,
    kPixel = 1,
    kPage = 3,
  };

  float delta_x = 0;
  float delta_y = 0;
  float wheel_ticks_x = 0;
  float wheel_ticks_y = 0;
  float acceleration_ratio_x = 1;
  float acceleration_ratio_y = 1;
  uint8_t delta_units = kPixel;
};

// The screen a page is made to believe it is shown on.
struct DeviceEmulationParams {
  enum class ScreenType { kDesktop = 0, kMobile = 1 };

  ScreenType screen_type = ScreenType::kDesktop;
  gfx::Size screen_size;
  std::optional<gfx::Point> view_position;
  gfx::Size view_size;
  float device_scale_factor = 0;
  float scale = 1;
};

}  // namespace blink

#endif  // PLATFORM_BLINK_PUBLIC_COMMON_INPUT_WEB_INPUT_EVENT_H_
