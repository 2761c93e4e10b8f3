#ifndef PLATFORM_SKIA_SK_PAINT_H_
#define PLATFORM_SKIA_SK_PAINT_H_

#include "platform/skia/sk_color.h"

enum class SkBlendMode { kClear, kSrc, kSrcOver };
enum class SkClipOp { kDifference, kIntersect };

// How a shape is drawn: colour, anti-aliasing, fill or stroke, blend mode.
class SkPaint {
 public:
  enum Style { kFill_Style, kStroke_Style };

  SkPaint() = default;

  SkColor getColor() const { return color_; }
  void setColor(SkColor color) { color_ = color; }
  bool isAntiAlias() const { return anti_alias_; }
  void setAntiAlias(bool anti_alias) { anti_alias_ = anti_alias; }
  Style getStyle() const { return style_; }
  void setStyle(Style style) { style_ = style; }
  float getStrokeWidth() const { return stroke_width_; }
  void setStrokeWidth(float width) { stroke_width_ = width; }
  SkBlendMode getBlendMode() const { return blend_mode_; }
  void setBlendMode(SkBlendMode mode) { blend_mode_ = mode; }
  // Back to the defaults: opaque black, no anti-aliasing, fill.
  void reset() { *this = SkPaint(); }

 private:
  SkColor color_ = 0xFF000000;
  bool anti_alias_ = false;
  Style style_ = kFill_Style;
  float stroke_width_ = 0;
  SkBlendMode blend_mode_ = SkBlendMode::kSrcOver;
};

#endif  // PLATFORM_SKIA_SK_PAINT_H_
