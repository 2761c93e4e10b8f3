/*
 * Wraps a single child label in a button. The text goes to both the label and the accessible name,
 * and the label's preferred size drives sizing and layout.
 */
#include "platform/ui/views/controls/button/label_button.h"

#include <memory>

namespace views {

VIEWS_DEFINE_METADATA(LabelButton, Button);

LabelButton::LabelButton(PressedCallback callback, const std::u16string& text)
    : Button(std::move(callback)),
      label_(AddChildView(std::make_unique<Label>(text))) {
  SetAccessibleName(text);
}

LabelButton::~LabelButton() = default;

void LabelButton::SetText(const std::u16string& text) {
  label_->SetText(text);
  SetAccessibleName(text);
}

void LabelButton::SetEnabledTextColors(SkColor color) {
  label_->SetEnabledColor(color);
}

gfx::Size LabelButton::GetPreferredSize() const {
  const gfx::Size text = label_->GetPreferredSize();
  // Padding counts on both sides: a 40 by 16 text asks for 56 by 24.
  return gfx::Size(text.width() + 2 * kHorizontalPadding,
                   text.height() + 2 * kVerticalPadding);
}

void LabelButton::Layout() {
  const gfx::Size text = label_->GetPreferredSize();
  // Centres the label at its preferred size: a 40 wide text in a 100 wide button starts at 30.
  label_->SetBounds((width() - text.width()) / 2,
                    (height() - text.height()) / 2, text.width(),
                    text.height());
  Button::Layout();
}

}  // namespace views
