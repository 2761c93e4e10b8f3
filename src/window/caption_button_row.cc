#include "src/window/caption_button_row.h"

#include <algorithm>
#include <cmath>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/ui/base/l10n/l10n_util.h"
#include "platform/win/window_world.h"
#include "src/common/product_strings.h"
#include "src/window/host_window.h"

namespace vireo {

namespace {

// The shade of a hovered or pressed button other than close, whatever the
// frame's activation (its alpha is replaced).
constexpr SkColor kHoverShade = 0xFF000000;
// The glyph's margin inside the button, in device-independent pixels.
constexpr int kGlyphMarginX = 17;
constexpr int kGlyphMarginY = 10;

SkColor WithAlpha(SkColor color, uint8_t alpha) {
  return (color & 0x00FFFFFF) | (static_cast<SkColor>(alpha) << 24);
}

}  // namespace

VIEWS_DEFINE_METADATA(CaptionButton, views::Button);
VIEWS_DEFINE_METADATA(CaptionButtonRow, views::View);

CaptionButton::CaptionButton(PressedCallback callback,
                             CaptionButtonKind kind,
                             const std::u16string& name,
                             const CaptionColors* colors)
    : views::Button(std::move(callback)),
      painter_(CreateCaptionGlyphPainter()),
      kind_(kind),
      colors_(colors) {
  SetTooltipText(name);
}

CaptionButton::~CaptionButton() = default;

int CaptionButton::PositionIndex() const {
  int index = 0;
  switch (kind_) {
    case CaptionButtonKind::kMinimize:
      index = 0;
      break;
    case CaptionButtonKind::kMaximize:
    case CaptionButtonKind::kRestore:
      index = 1;
      break;
    case CaptionButtonKind::kClose:
      index = 2;
      break;
    default:
      NOTREACHED();
  }
  return index;
}

void CaptionButton::SetSize(int width, int height) {
  if (width > 0) {
    base_width_ = width;
  }
  if (height > 0) {
    base_height_ = height;
  }
  InvalidateLayout();
}

gfx::Size CaptionButton::GetPreferredSize() const {
  const int width = base_width_ + (PositionIndex() == 0 ? 0 : 1);
  return gfx::Size(std::max(width, 0), std::max(base_height_, 0));
}

void CaptionButton::OnPaintBackground(gfx::Canvas* canvas) {
  gfx::Rect r = GetLocalBounds();
  if (PositionIndex() != 0) {
    // A one-pixel gap separates the buttons.
    r = gfx::Rect(r.x() + 1, r.y(), std::max(r.width() - 1, 0), r.height());
  }
  const bool overlay_visible = SkColorGetA(colors_->overlay) != 0;
  if (overlay_visible) {
    canvas->FillRect(r, colors_->overlay);
  }
  const bool close = kind_ == CaptionButtonKind::kClose;
  const SkColor shade = close ? kCloseHoverColor : kHoverShade;
  const uint8_t pressed_alpha = close ? 152 : overlay_visible ? 66 : 51;
  const uint8_t hover_alpha = close ? 255 : overlay_visible ? 34 : 26;
  uint8_t alpha = 0;
  if (GetState() == STATE_PRESSED) {
    alpha = pressed_alpha;
  } else if (GetState() == STATE_HOVERED) {
    alpha = hover_alpha;
  }
  canvas->FillRect(r, WithAlpha(shade, alpha));
}

void CaptionButton::PaintButtonContents(gfx::Canvas* canvas) {
  const bool close = kind_ == CaptionButtonKind::kClose;
  const bool white =
      close && (GetState() == STATE_HOVERED || GetState() == STATE_PRESSED);
  const SkColor color = white ? SK_ColorWHITE : colors_->symbol;
  canvas->Save();
  const float scale = canvas->UndoDeviceScaleFactor();
  const gfx::Rect local = GetLocalBounds();
  const auto scaled = [scale](int value) {
    return static_cast<int>(std::lround(value * scale));
  };
  const gfx::Rect glyph(scaled(kGlyphMarginX), scaled(kGlyphMarginY),
                        scaled(local.width()) - 2 * scaled(kGlyphMarginX),
                        scaled(local.height()) - 2 * scaled(kGlyphMarginY));
  SkPaint flags;
  flags.setColor(color);
  flags.setStyle(SkPaint::kStroke_Style);
  float width = static_cast<float>(std::max(0L, std::lround(scale)));
  if (close) {
    // The close glyph is drawn a little bolder, more so in white.
    width *= 1.0f + (white ? 0.2f : 0.1f);
  }
  flags.setStrokeWidth(width);
  switch (kind_) {
    case CaptionButtonKind::kMinimize:
      painter_->PaintMinimizeGlyph(canvas, glyph, flags);
      break;
    case CaptionButtonKind::kMaximize:
      painter_->PaintMaximizeGlyph(canvas, glyph, flags);
      break;
    case CaptionButtonKind::kRestore:
      painter_->PaintRestoreGlyph(canvas, glyph, flags);
      break;
    case CaptionButtonKind::kClose:
      painter_->PaintCloseGlyph(canvas, glyph, flags);
      break;
  }
  canvas->Restore();
}

CaptionButtonRow::CaptionButtonRow(HostWindow* window,
                                   const CaptionColors& colors)
    : window_(window), colors_(colors) {
  minimize_ = AddButton(CaptionButtonKind::kMinimize, kMinimizeButtonName);
  maximize_ = AddButton(CaptionButtonKind::kMaximize, kMaximizeButtonName);
  restore_ = AddButton(CaptionButtonKind::kRestore, kRestoreButtonName);
  close_ = AddButton(CaptionButtonKind::kClose, kCloseButtonName);
  UpdateBackground();
}

CaptionButtonRow::~CaptionButtonRow() = default;

CaptionButton* CaptionButtonRow::AddButton(CaptionButtonKind kind,
                                           int name_id) {
  HostWindow* window = window_;
  views::Button::PressedCallback action = base::BindRepeating(
      [](HostWindow* window, CaptionButtonKind kind, const ui::Event&) {
        switch (kind) {
          case CaptionButtonKind::kMinimize:
            window->Minimize();
            break;
          case CaptionButtonKind::kMaximize:
            window->Maximize();
            break;
          case CaptionButtonKind::kRestore:
            window->Restore();
            break;
          case CaptionButtonKind::kClose:
            window->Close();
            break;
        }
      },
      window, kind);
  return AddChildView(std::make_unique<CaptionButton>(
      std::move(action), kind, l10n_util::GetStringUTF16(name_id), &colors_));
}

int CaptionButtonRow::HitTest(const gfx::Point& point) const {
  for (CaptionButton* button : {minimize_, maximize_, restore_}) {
    if (button && button->GetVisible() &&
        button->bounds().Contains(point.x(), point.y())) {
      return button == minimize_ ? HTMINBUTTON : HTMAXBUTTON;
    }
  }
  if (close_ && close_->GetVisible() &&
      close_->bounds().Contains(point.x(), point.y())) {
    return HTCLOSE;
  }
  return HTCAPTION;
}

void CaptionButtonRow::ResetButtonStates() {
  for (CaptionButton* button : {minimize_, maximize_, restore_, close_}) {
    button->SetState(views::Button::STATE_NORMAL);
  }
  InvalidateLayout();
}

void CaptionButtonRow::SetButtonSize(const gfx::Size& size) {
  for (CaptionButton* button : {minimize_, maximize_, restore_, close_}) {
    button->SetSize(size.width(), size.height());
  }
}

void CaptionButtonRow::RefreshButtons() {
  const bool minimizable = window_->IsMinimizeAllowed();
  minimize_->SetEnabled(minimizable);
  minimize_->SetVisible(minimizable);
  const bool maximized = window_->IsMaximized();
  const bool maximizable = window_->IsMaximizeAllowed();
  restore_->SetVisible(maximized && maximizable);
  maximize_->SetVisible(!maximized && maximizable);
  close_->SetEnabled(window_->IsCloseAllowed());
  InvalidateLayout();
}

void CaptionButtonRow::SetColors(const CaptionColors& colors) {
  colors_ = colors;
  UpdateBackground();
  SchedulePaint();
}

void CaptionButtonRow::UpdateBackground() {
  SetBackground(views::CreateSolidBackground(colors_.overlay));
  fills_bounds_opaquely_ = SkColorGetA(colors_.overlay) == 0xFF;
}

gfx::Size CaptionButtonRow::GetPreferredSize() const {
  int width = 0;
  int height = 0;
  for (views::View* child : children()) {
    if (child->GetVisible()) {
      const gfx::Size size = child->GetPreferredSize();
      width += size.width();
      height = std::max(height, size.height());
    }
  }
  return gfx::Size(width, height);
}

void CaptionButtonRow::Layout() {
  // Side by side, left to right.
  int x = 0;
  for (views::View* child : children()) {
    if (!child->GetVisible()) {
      continue;
    }
    const gfx::Size size = child->GetPreferredSize();
    child->SetBounds(x, 0, size.width(), bounds().height());
    x += size.width();
  }
}

}  // namespace vireo
