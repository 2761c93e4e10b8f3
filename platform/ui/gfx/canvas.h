#ifndef PLATFORM_UI_GFX_CANVAS_H_
#define PLATFORM_UI_GFX_CANVAS_H_

#include <vector>

#include "platform/skia/sk_color.h"
#include "platform/skia/sk_paint.h"
#include "platform/skia/sk_path.h"
#include "platform/skia/sk_rect.h"
#include "platform/ui/gfx/geometry/point.h"
#include "platform/ui/gfx/geometry/rect.h"
#include "platform/ui/gfx/geometry/vector2d.h"
#include "platform/ui/gfx/image_skia.h"

namespace gfx {

// What views paint on. Nothing is drawn on this machine: each drawing call
// is recorded in device coordinates (the translations of `Translate` and
// the scale applied), so a test reads what a view painted and where.
// Single-threaded, like the paint it serves.
class Canvas {
 public:
  struct Operation {
    enum class Kind {
      kLine,
      kFillRect,
      kRect,
      kRoundRect,
      kPath,
      kClipRect,
      kClipPath,
      kImage
    };
    Kind kind = Kind::kLine;
    // A line from `from` to `to`; a filled rectangle in `rect`; an image
    // drawn into `rect`.
    Point from;
    Point to;
    Rect rect;
    SkColor color = 0;
    // Shapes and clips of floats: the rectangle (of a rectangle, a rounded
    // rectangle or a rectangle clip), the corner radius, the path, the
    // paint of a shape, and the operation and anti-aliasing of a clip.
    SkRect shape;
    float radius = 0;
    SkPath path;
    SkPaint flags;
    SkClipOp clip_op = SkClipOp::kIntersect;
    bool anti_alias = false;
  };

  // A canvas at device scale `image_scale` (1 for 100 %).
  explicit Canvas(float image_scale = 1.0f);
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  ~Canvas();

  void DrawLine(const Point& from, const Point& to, SkColor color);
  void FillRect(const Rect& rect, SkColor color);
  // The outline or fill of `rect` as `flags` say.
  void DrawRect(const SkRect& rect, const SkPaint& flags);
  void DrawRoundRect(const SkRect& rect, float radius, const SkPaint& flags);
  void DrawPath(const SkPath& path, const SkPaint& flags);
  // The image at its size with its top-left corner at (x, y).
  void DrawImageInt(const ImageSkia& image, int x, int y);
  void ClipRect(const SkRect& rect, SkClipOp op, bool anti_alias);
  void ClipPath(const SkPath& path, SkClipOp op, bool anti_alias);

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
  SkRect ToDevice(const SkRect& rect) const;
  SkPath ToDevice(const SkPath& path) const;
  void Record(Operation operation);

  const float image_scale_;
  State state_;
  std::vector<State> saved_;
  std::vector<Operation> operations_;
};

}  // namespace gfx

#endif  // PLATFORM_UI_GFX_CANVAS_H_
