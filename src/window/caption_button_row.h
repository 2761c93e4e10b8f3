#ifndef SRC_WINDOW_CAPTION_BUTTON_ROW_H_
#define SRC_WINDOW_CAPTION_BUTTON_ROW_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/skia/sk_color.h"
#include "platform/ui/gfx/geometry/point.h"
#include "platform/ui/views/controls/button/button.h"
#include "platform/ui/views/view.h"
#include "src/window/caption_glyph_painter.h"

namespace vireo {

class HostWindow;

// The kinds of caption button, in the row's order.
enum class CaptionButtonKind : int32_t {
  kMinimize = 1,
  kMaximize = 2,
  kRestore = 3,
  kClose = 4,
};

// The overlay colours the buttons paint with.
struct CaptionColors {
  SkColor overlay = 0;
  SkColor symbol = 0;
};

// One caption button drawn by the runtime: its background in the overlay
// colour with a hover or press shade, and its glyph. A child of the row.
// UI thread only.
class CaptionButton : public views::Button {
 public:
  VIEWS_DECLARE_METADATA();

  static constexpr int kBaseWidth = 45;
  static constexpr int kBaseHeight = 29;
  static constexpr SkColor kCloseHoverColor = 0xFFE81123;

  CaptionButton(PressedCallback callback,
                CaptionButtonKind kind,
                const std::u16string& name,
                const CaptionColors* colors);
  ~CaptionButton() override;

  CaptionButtonKind kind() const { return kind_; }
  // Positive values replace the base size.
  void SetSize(int width, int height);

  // views::View:
  gfx::Size GetPreferredSize() const override;
  void OnPaintBackground(gfx::Canvas* canvas) override;
  void PaintButtonContents(gfx::Canvas* canvas) override;

 private:
  // 0 for the first button in visual order, 1 for maximise and restore, 2
  // for close.
  int PositionIndex() const;

  std::unique_ptr<CaptionGlyphPainter> painter_;
  const CaptionButtonKind kind_;
  int base_width_ = kBaseWidth;
  int base_height_ = kBaseHeight;
  const CaptionColors* const colors_;  // The row's; outlives this button.
};

// The four caption buttons of a frameless window that shows its title-bar
// overlay: minimise, maximise, restore and close, side by side. UI thread
// only.
class CaptionButtonRow : public views::View {
 public:
  VIEWS_DECLARE_METADATA();

  // `window` outlives the row, which reads its settings at the first
  // `RefreshButtons`.
  CaptionButtonRow(HostWindow* window, const CaptionColors& colors);
  ~CaptionButtonRow() override;

  // The non-client code of `point` in the row: a visible button's, else the
  // caption, so the rest of the row drags the window.
  int HitTest(const gfx::Point& point) const;
  // Every button back to the normal state, then a new layout.
  void ResetButtonStates();
  // Positive dimensions replace every button's.
  void SetButtonSize(const gfx::Size& size);
  // Shows and enables the buttons as the window's settings say.
  void RefreshButtons();
  void SetColors(const CaptionColors& colors);
  // Whether the row's layer paints every pixel of its bounds.
  bool fills_bounds_opaquely() const { return fills_bounds_opaquely_; }

  CaptionButton* minimize_button() const { return minimize_; }
  CaptionButton* maximize_button() const { return maximize_; }
  CaptionButton* restore_button() const { return restore_; }
  CaptionButton* close_button() const { return close_; }

  // views::View:
  void Layout() override;
  gfx::Size GetPreferredSize() const override;

 private:
  CaptionButton* AddButton(CaptionButtonKind kind, int name_id);
  void UpdateBackground();

  HostWindow* const window_;
  CaptionColors colors_;
  bool fills_bounds_opaquely_ = true;
  // Children of the row.
  CaptionButton* minimize_ = nullptr;
  CaptionButton* maximize_ = nullptr;
  CaptionButton* restore_ = nullptr;
  CaptionButton* close_ = nullptr;
};

}  // namespace vireo

#endif  // SRC_WINDOW_CAPTION_BUTTON_ROW_H_
