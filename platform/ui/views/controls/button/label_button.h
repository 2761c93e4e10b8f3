#ifndef PLATFORM_UI_VIEWS_CONTROLS_BUTTON_LABEL_BUTTON_H_
#define PLATFORM_UI_VIEWS_CONTROLS_BUTTON_LABEL_BUTTON_H_

#include <string>

#include "platform/ui/gfx/geometry/insets.h"
#include "platform/ui/views/controls/button/button.h"
#include "platform/ui/views/controls/label.h"

namespace views {

// A button showing a text in a label, centred, with fixed padding around
// it. UI thread only.
class LabelButton : public Button {
 public:
  VIEWS_DECLARE_METADATA();

  // Padding between the button's edges and its label.
  static constexpr int kHorizontalPadding = 8;
  static constexpr int kVerticalPadding = 4;

  LabelButton(PressedCallback callback, const std::u16string& text);
  ~LabelButton() override;

  void SetText(const std::u16string& text);
  const std::u16string& GetText() const { return label_->GetText(); }
  // The text colour in every state.
  void SetEnabledTextColors(SkColor color);
  Label* label() const { return label_; }

  gfx::Size GetPreferredSize() const override;
  void Layout() override;

 private:
  Label* label_;  // Owned by this view, as its child.
};

}  // namespace views

#endif  // PLATFORM_UI_VIEWS_CONTROLS_BUTTON_LABEL_BUTTON_H_
