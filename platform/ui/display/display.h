/*
 * Describes one screen as a copyable value, filled through its setters by the code that enumerates
 * the monitors. The setters store what they are given without checking it and derive nothing from
 * each other, so a new scale leaves the bounds as they were. The id of the built-in display is the
 * one thing shared by all instances; `IsInternal` compares against it at the time of the call, so
 * its answer can change after `SetInternalDisplayId`.
 */
#ifndef PLATFORM_UI_DISPLAY_DISPLAY_H_
#define PLATFORM_UI_DISPLAY_DISPLAY_H_

#include <cstdint>
#include <string>

#include "platform/ui/gfx/geometry/point.h"
#include "platform/ui/gfx/geometry/rect.h"

namespace display {

// One screen as the platform describes it.
class Display {
 public:
  // The values count quarter turns, and `RotationAsDegree` multiplies them by 90: ROTATE_270 is 3,
  // giving 270. The numbering must stay as it is.
  enum class Rotation { ROTATE_0 = 0, ROTATE_90, ROTATE_180, ROTATE_270 };
  enum class TouchSupport { UNKNOWN = 0, AVAILABLE = 1, UNAVAILABLE = 2 };
  enum class AccelerometerSupport {
    UNKNOWN = 0,
    AVAILABLE = 1,
    UNAVAILABLE = 2
  };

  Display() = default;
  explicit Display(int64_t id) : id_(id) {}

  int64_t id() const { return id_; }
  void set_id(int64_t id) { id_ = id; }
  const gfx::Rect& bounds() const { return bounds_; }
  void set_bounds(const gfx::Rect& bounds) { bounds_ = bounds; }
  const gfx::Point& native_origin() const { return native_origin_; }
  void set_native_origin(const gfx::Point& origin) { native_origin_ = origin; }
  const gfx::Rect& work_area() const { return work_area_; }
  void set_work_area(const gfx::Rect& work_area) { work_area_ = work_area; }
  float device_scale_factor() const { return device_scale_factor_; }
  void set_device_scale_factor(float factor) { device_scale_factor_ = factor; }
  Rotation rotation() const { return rotation_; }
  void set_rotation(Rotation rotation) { rotation_ = rotation; }
  // Raw values: the platform may report values outside the enumerations.
  int touch_support() const { return touch_support_; }
  void set_touch_support(int support) { touch_support_ = support; }
  int accelerometer_support() const { return accelerometer_support_; }
  void set_accelerometer_support(int support) {
    accelerometer_support_ = support;
  }
  const gfx::Size& maximum_cursor_size() const { return maximum_cursor_size_; }
  void set_maximum_cursor_size(const gfx::Size& size) {
    maximum_cursor_size_ = size;
  }
  int color_depth() const { return color_depth_; }
  void set_color_depth(int depth) { color_depth_ = depth; }
  int depth_per_component() const { return depth_per_component_; }
  void set_depth_per_component(int depth) { depth_per_component_ = depth; }
  bool is_monochrome() const { return is_monochrome_; }
  void set_is_monochrome(bool monochrome) { is_monochrome_ = monochrome; }
  bool detected() const { return detected_; }
  void set_detected(bool detected) { detected_ = detected; }
  float display_frequency() const { return display_frequency_; }
  void set_display_frequency(float frequency) {
    display_frequency_ = frequency;
  }
  const std::string& label() const { return label_; }
  void set_label(const std::string& label) { label_ = label; }
  // Whether the colour spaces are wide-gamut (or high dynamic range).
  bool is_wide_color_gamut() const { return wide_color_gamut_; }
  void set_is_wide_color_gamut(bool wide) { wide_color_gamut_ = wide; }

  // 0, 90, 180 or 270.
  int RotationAsDegree() const;
  // Whether the display is built into the machine (see
  // `SetInternalDisplayId`).
  bool IsInternal() const;
  // The text form of the colour space the display uses for its output.
  std::string ColorSpaceText() const;

  // The id of the machine's built-in display; none by default.
  static void SetInternalDisplayId(int64_t id);

 private:
  int64_t id_ = -1;
  gfx::Rect bounds_;
  // The monitor's top left corner in physical pixels, whereas `ScreenWin` fills `bounds_` in DIP.
  // At 144 dpi a monitor starting at x 1920 keeps 1920 here and has 1280 in its bounds.
  gfx::Point native_origin_;
  gfx::Rect work_area_;
  // Physical pixels per DIP, so 144 dpi gives 1.5.
  float device_scale_factor_ = 1.0f;
  Rotation rotation_ = Rotation::ROTATE_0;
  // Kept as an int so that a value outside `TouchSupport` survives unchanged; 0 equals UNKNOWN.
  int touch_support_ = 0;
  int accelerometer_support_ = 0;
  gfx::Size maximum_cursor_size_;
  // The defaults agree with each other, three components of 8 bits making 24, but the setters do
  // not keep the two in step.
  int color_depth_ = 24;
  int depth_per_component_ = 8;
  bool is_monochrome_ = false;
  bool detected_ = false;
  float display_frequency_ = 0;
  std::string label_;
  // Selects P3 over BT709 primaries in `ColorSpaceText`.
  bool wide_color_gamut_ = false;
};

}  // namespace display

#endif  // PLATFORM_UI_DISPLAY_DISPLAY_H_
