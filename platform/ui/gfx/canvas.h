#ifndef PLATFORM_UI_GFX_CANVAS_H_
#define PLATFORM_UI_GFX_CANVAS_H_

#include <vector>

#include "platform/skia/sk_color.h"
#include "platform/ui/gfx/geometry/point.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "platform/ui/gfx/geometry/vector2d.h"

namespace gfx {

// What views paint on. Nothing is drawn on this machine: each drawing call
// is recorded in device coordinates (the translations of `Translate` and
// the scale applied), so a test reads what a view painted and where.
// Single-threaded, like the paint it serves.
class Canvas {
 public:
  struct Operation {
    enum class Kind { kLine, kFillRect };
    Kind kind;
    // A line from `from` to `to`; a filled rectangle in `rect`.
    Point from;
    Point to;
    Rect rect;
    SkColor color;
  };

  // A canvas at device scale `image_scale` (1 for 100 %).
  explicit Canvas(float image_scale = 1.0f);
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  ~Canvas();

  void DrawLine(const Point& from, const Point& to, SkColor color);
  void FillRect(const Rect& rect, SkColor color);

  // Moves the origin; `Restore` undoes everything since the matching
  // `Save`. An unmatched `Restore` does nothing.
  void Translate(const Vector2d& offset);
  void Save();
  void Restore();

  float image_scale() const { return image_scale_; }
  // From here to the matching `Restore`, coordinates are device pixels;
  // returns the scale that was undone.
  float UndoDeviceScaleFactor();

  const std::vector<Operation>& operations() const { return operations_; }

 private:
  struct State {
    Vector2d offset;
    float scale;
  };

  Point ToDevice(const Point& point) const;

  const float image_scale_;
  State state_;
  std::vector<State> saved_;
  std::vector<Operation> operations_;
};

}  // namespace gfx

#endif  // PLATFORM_UI_GFX_CANVAS_H_
