#ifndef PLATFORM_SKIA_SK_FONT_H_
#define PLATFORM_SKIA_SK_FONT_H_

#include <cstddef>

#include "platform/skia/sk_rect.h"

enum class SkTextEncoding { kUTF8 };

// The default typeface (the sans-serif face fontconfig picks) at a size in
// pixels. Any thread.
class SkFont {
 public:
  SkFont() = default;
  explicit SkFont(float size) : size_(size) {}

  float getSize() const { return size_; }
  void setSize(float size) { size_ = size; }

  // The advance of `text`; `bounds`, when given, gets the ink bounds of the
  // glyphs relative to the origin on the baseline (empty for no ink).
  float measureText(const void* text,
                    size_t byte_length,
                    SkTextEncoding encoding,
                    SkRect* bounds = nullptr) const;

 private:
  float size_ = 12;
};

#endif  // PLATFORM_SKIA_SK_FONT_H_
