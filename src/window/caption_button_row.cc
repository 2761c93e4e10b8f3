/*
 * Lays out, paints and hit-tests the caption buttons that a window draws itself. The row makes one
 * button per kind, and each button holds its own glyph painter and a pointer to the row's colours,
 * so a colour change reaches it at the next paint. A click runs a callback that calls straight
 * into the window. The window's state comes back through `RefreshButtons`, which sets visibility;
 * `GetPreferredSize` and `Layout` then skip hidden children, which lets maximise and restore take
 * turns in one slot.
 */
#include "src/window/caption_button_row.h"

#include <algorithm>
#include <cmath>

#include "platform/base/check.h"
#include "platform/base/functional/bind.h"
#include "platform/base/i18n/rtl.h"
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

// Swaps only the top byte: 0xFFE81123 with alpha 152 (0x98) becomes 0x98E81123.
SkColor WithAlpha(SkColor color, uint8_t alpha) {
  return (color & 0x00FFFFFF) | (static_cast<SkColor>(alpha) << 24);
}

// `from` moved towards `to` by `amount` (0 to 1), channel by channel.
SkColor Blend(SkColor from, SkColor to, double amount) {
  SkColor result = 0;
  // All four bytes are blended, alpha included, so a translucent colour also turns opaque on its
  // way to an opaque one.
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>((from >> shift) & 0xFF);
    const int b = static_cast<int>((to >> shift) & 0xFF);
    const int c = static_cast<int>(std::lround(a + (b - a) * amount));
    // The clamp keeps an `amount` outside 0 to 1 from spilling into the neighbouring channel.
    // Halfway from 0 to 255 is 127.5, which rounds to 128.
    result |= static_cast<SkColor>(std::clamp(c, 0, 255)) << shift;
  }
  return result;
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

// Depends on kind and text direction alone; a hidden neighbour does not shift it. Maximise and
// restore share 1 because the row shows at most one of them. Mirroring turns close from 2 into 0
// and minimise from 0 into 2, so 0 stands for the leftmost slot either way.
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
  // A right-to-left interface shows the row the other way round.
  return base::i18n::IsRTL() ? 2 - index : index;
}

// Zero or a negative value leaves that dimension alone, so (0, 40) changes only the height.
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
  // The extra pixel pays for the gap that `OnPaintBackground` leaves on the left. At the base size
  // slot 0 asks for 45 and the others for 46, and each still paints 45.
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
  // Over a visible overlay the dark shades are stronger: 34 instead of 26 for hover, 66 instead of
  // 51 for press. Close uses its own pair, and its press is lighter than its full hover.
  const uint8_t pressed_alpha = close ? 152 : overlay_visible ? 66 : 51;
  const uint8_t hover_alpha = close ? 255 : overlay_visible ? 34 : 26;
  // The hover shade fades in and out with the hover animation.
  const uint8_t alpha =
      GetState() == STATE_PRESSED
          ? pressed_alpha
          : static_cast<uint8_t>(
                std::lround(hover_alpha * hover_animation().GetCurrentValue()));
  canvas->FillRect(r, WithAlpha(shade, alpha));
}

void CaptionButton::PaintButtonContents(gfx::Canvas* canvas) {
  const bool close = kind_ == CaptionButtonKind::kClose;
  SkColor color = colors_->symbol;
  // Only the close glyph changes colour. It follows the same animation value as the shade behind
  // it and ends in white, so nothing jumps when the animation stops.
  if (close && hover_animation().is_animating()) {
    color = Blend(colors_->symbol, SK_ColorWHITE,
                  hover_animation().GetCurrentValue());
  } else if (close &&
             (GetState() == STATE_HOVERED || GetState() == STATE_PRESSED)) {
    color = SK_ColorWHITE;
  }
  const bool white = color == SK_ColorWHITE;
  // Besides the scale, the matching `Restore` drops the clips that the restore and close glyphs
  // leave on the canvas.
  canvas->Save();
  const float scale = canvas->UndoDeviceScaleFactor();
  const gfx::Rect local = GetLocalBounds();
  const auto scaled = [scale](int value) {
    return static_cast<int>(std::lround(value * scale));
  };
  // In device pixels from here on. At scale 1 a 46 by 29 button leaves a 12 by 9 glyph at (17,
  // 10); at 1.5 the margins round to 26 and 15 and leave 17 by 14.
  const gfx::Rect glyph(scaled(kGlyphMarginX), scaled(kGlyphMarginY),
                        scaled(local.width()) - 2 * scaled(kGlyphMarginX),
                        scaled(local.height()) - 2 * scaled(kGlyphMarginY));
  SkPaint flags;
  flags.setColor(color);
  flags.setStyle(SkPaint::kStroke_Style);
  // Strokes are whole pixels before the close adjustment: scale 1.25 gives 1, 1.5 gives 2.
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
  // The order of these calls is the child order, which `Layout` turns into the visual order.
  minimize_ = AddButton(CaptionButtonKind::kMinimize, kMinimizeButtonName);
  maximize_ = AddButton(CaptionButtonKind::kMaximize, kMaximizeButtonName);
  restore_ = AddButton(CaptionButtonKind::kRestore, kRestoreButtonName);
  close_ = AddButton(CaptionButtonKind::kClose, kCloseButtonName);
  UpdateBackground();
}

CaptionButtonRow::~CaptionButtonRow() = default;

// The callback holds a bare window pointer and the button the address of `colors_`, so both must
// stay in place as long as the button lives.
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
      // Maximise and restore answer alike, since Windows has one hit-test code for that slot.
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
  // Hidden buttons are sized too, so maximise and restore match when they swap.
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
  // At most one of the pair shows, and neither does when maximising is not allowed, even if the
  // window is maximised now.
  restore_->SetVisible(maximized && maximizable);
  maximize_->SetVisible(!maximized && maximizable);
  // Close is only disabled, not hidden, so it keeps its place.
  close_->SetEnabled(window_->IsCloseAllowed());
  InvalidateLayout();
}

void CaptionButtonRow::SetColors(const CaptionColors& colors) {
  // Assigned in place, because the buttons point at this very struct.
  colors_ = colors;
  UpdateBackground();
  SchedulePaint();
}

void CaptionButtonRow::UpdateBackground() {
  SetBackground(views::CreateSolidBackground(colors_.overlay));
  // With any lower alpha, what lies beneath shows through.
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
  // Side by side, left to right; mirrored in a right-to-left interface, so
  // close comes first.
  const bool rtl = base::i18n::IsRTL();
  const int total = GetPreferredSize().width();
  int x = 0;
  for (views::View* child : children()) {
    if (!child->GetVisible()) {
      continue;
    }
    const gfx::Size size = child->GetPreferredSize();
    // Mirrored example at the base size, with minimise, maximise and close visible: the total is
    // 46 + 46 + 45 = 137, so they land at 91, 45 and 0.
    const int left = rtl ? total - x - size.width() : x;
    // The height is the row's own, not the preferred one, so the buttons fill the row from top to
    // bottom.
    child->SetBounds(left, 0, size.width(), bounds().height());
    x += size.width();
  }
}

}  // namespace vireo
