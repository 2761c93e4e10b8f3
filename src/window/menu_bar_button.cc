/*
 * Measures the label once in the constructor and keeps the mnemonic's underline as offsets from
 * the start of the text. Painting then adds only the position of the centred text, and draws
 * nothing unless the menu bar has turned mnemonics on.
 */
#include "src/window/menu_bar_button.h"

#include "platform/ui/gfx/canvas.h"
#include "platform/ui/gfx/font_list.h"
#include "platform/ui/gfx/text_utils.h"

namespace vireo {

VIEWS_DEFINE_METADATA(MenuBarButton, views::MenuButton);

MenuBarButton::MenuBarButton(PressedCallback callback,
                             const std::u16string& label,
                             SkColor background_color)
    : views::MenuButton(std::move(callback), gfx::RemoveAccelerator(label)),
      background_color_(background_color) {
  SetAccessibleRole(views::AccessibilityRole::kPopUpButton);
  int position = -1;
  int span = 0;
  const std::u16string text =
      gfx::LocateAndRemoveAcceleratorChar(label, &position, &span);
  const gfx::FontList font_list;
  // Without a marker the position stays -1, leaving the mnemonic 0 and both underline offsets
  // equal.
  if (position >= 0) {
    mnemonic_ = text[position];
    if (mnemonic_ >= u'a' && mnemonic_ <= u'z') {
      mnemonic_ = static_cast<char16_t>(mnemonic_ - u'a' + u'A');
    }
    // The offsets are widths of the text before and through the mnemonic: for "E&xit" they are the
    // widths of "E" and "Ex".
    underline_start_ = gfx::GetStringWidth(
        std::u16string_view(text).substr(0, position), font_list);
    underline_end_ = gfx::GetStringWidth(
        std::u16string_view(text).substr(0, position + span), font_list);
  }
  text_width_ = gfx::GetStringWidth(text, font_list);
  text_height_ = font_list.GetHeight();
  this->label()->SetBackgroundColor(background_color_);
}

MenuBarButton::~MenuBarButton() = default;

void MenuBarButton::SetShowMnemonic(bool show) {
  if (show == show_mnemonic_) {
    return;
  }
  show_mnemonic_ = show;
  SchedulePaint();
}

void MenuBarButton::SetTextColor(SkColor color) {
  text_color_ = color;
  SetEnabledTextColors(color);
}

void MenuBarButton::PaintButtonContents(gfx::Canvas* canvas) {
  if (!show_mnemonic_ || underline_start_ == underline_end_) {
    return;
  }
  // Text of 40x16 in a button of 60x24 gives x 10 and y 18, two pixels above the bottom of the
  // centred text.
  const int x = (width() - text_width_) / 2;
  const int y = (text_height_ + height()) / 2 - 2;
  canvas->DrawLine(gfx::Point(x + underline_start_, y),
                   gfx::Point(x + underline_end_, y), text_color_);
}

}  // namespace vireo
