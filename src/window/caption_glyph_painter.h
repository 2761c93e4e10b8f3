#ifndef SRC_WINDOW_CAPTION_GLYPH_PAINTER_H_
#define SRC_WINDOW_CAPTION_GLYPH_PAINTER_H_

#include <memory>

#include "platform/skia/sk_paint.h"
#include "platform/ui/gfx/canvas.h"
#include "platform/ui/gfx/geometry/rect.h"

namespace vireo {

// Draws the four caption-button symbols in the style of Windows 10: each
// operation draws inside `rect` (canvas pixels) with the button's `flags`
// (colour and stroke width). UI thread only.
class CaptionGlyphPainter {
 public:
  CaptionGlyphPainter() = default;
  CaptionGlyphPainter(const CaptionGlyphPainter&) = delete;
  CaptionGlyphPainter& operator=(const CaptionGlyphPainter&) = delete;
  virtual ~CaptionGlyphPainter();

  virtual void PaintMinimizeGlyph(gfx::Canvas* canvas,
                                  const gfx::Rect& rect,
                                  const SkPaint& flags);
  virtual void PaintMaximizeGlyph(gfx::Canvas* canvas,
                                  const gfx::Rect& rect,
                                  const SkPaint& flags);
  virtual void PaintRestoreGlyph(gfx::Canvas* canvas,
                                 const gfx::Rect& rect,
                                 const SkPaint& flags);
  virtual void PaintCloseGlyph(gfx::Canvas* canvas,
                               const gfx::Rect& rect,
                               const SkPaint& flags);
};

// The Windows 11 style: maximise and restore with rounded corners.
class RoundedCaptionGlyphPainter : public CaptionGlyphPainter {
 public:
  // The corner radius per unit of image scale.
  static constexpr float kCornerFactor = 1.5f;

  void PaintMaximizeGlyph(gfx::Canvas* canvas,
                          const gfx::Rect& rect,
                          const SkPaint& flags) override;
  void PaintRestoreGlyph(gfx::Canvas* canvas,
                         const gfx::Rect& rect,
                         const SkPaint& flags) override;
};

// The painter of the running Windows release: rounded from Windows 11 on.
std::unique_ptr<CaptionGlyphPainter> CreateCaptionGlyphPainter();

}  // namespace vireo

#endif  // SRC_WINDOW_CAPTION_GLYPH_PAINTER_H_
