#ifndef PLATFORM_UI_GFX_GEOMETRY_SIZE_H_
#define PLATFORM_UI_GFX_GEOMETRY_SIZE_H_

namespace gfx {

// An integer size; negative dimensions are stored as 0.
class Size {
 public:
  constexpr Size() = default;
  constexpr Size(int width, int height)
      : width_(width < 0 ? 0 : width), height_(height < 0 ? 0 : height) {}

  constexpr int width() const { return width_; }
  constexpr int height() const { return height_; }
  constexpr bool IsEmpty() const { return width_ == 0 || height_ == 0; }
  bool operator==(const Size& other) const = default;

 private:
  int width_ = 0;
  int height_ = 0;
};

// `size` scaled by the factors, each dimension rounded to the nearest
// integer (saturating at the int range).
Size ScaleToRoundedSize(const Size& size, float x_scale, float y_scale);

}  // namespace gfx

#endif  // PLATFORM_UI_GFX_GEOMETRY_SIZE_H_
