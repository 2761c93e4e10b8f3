#ifndef SRC_WINDOW_MENU_BAR_BUTTON_H_
#define SRC_WINDOW_MENU_BAR_BUTTON_H_

#include <string>

#include "platform/skia/sk_color.h"
#include "platform/ui/views/controls/button/menu_button.h"

namespace vireo {

// One top-level item of a window's menu bar: a menu button showing the
// item's label without its mnemonic marker, which underlines the mnemonic
// while mnemonics are shown. Owned by its menu bar; UI thread only.
class MenuBarButton : public views::MenuButton {
 public:
  VIEWS_DECLARE_METADATA();

  MenuBarButton(PressedCallback callback,
                const std::u16string& label,
                SkColor background_color);
  ~MenuBarButton() override;

  // The upper-cased mnemonic letter, 0 for none.
  char16_t mnemonic() const { return mnemonic_; }
  void SetShowMnemonic(bool show);
  bool show_mnemonic() const { return show_mnemonic_; }
  void SetTextColor(SkColor color);
  SkColor text_color() const { return text_color_; }
  int underline_start() const { return underline_start_; }
  int underline_end() const { return underline_end_; }

  // views::Button:
  void PaintButtonContents(gfx::Canvas* canvas) override;

 private:
  char16_t mnemonic_ = 0;
  bool show_mnemonic_ = false;
  int underline_start_ = 0;
  int underline_end_ = 0;
  int text_width_ = 0;
  int text_height_ = 0;
  SkColor text_color_ = 0xFF000000;
  SkColor background_color_;
};

}  // namespace vireo

#endif  // SRC_WINDOW_MENU_BAR_BUTTON_H_
