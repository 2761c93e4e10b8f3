/*
 * Keeps the layout and the picture in step with the text: a changed text first has the parent lay
 * out again, since the preferred size is measured from it, then repaints; an equal text does
 * neither.
 */
#include "platform/ui/views/controls/label.h"

namespace views {

VIEWS_DEFINE_METADATA(Label, View);

Label::Label(const std::u16string& text, const gfx::FontList& font_list)
    : text_(text), font_list_(font_list) {}

Label::~Label() = default;

void Label::SetText(const std::u16string& text) {
  if (text == text_) {
    return;
  }
  text_ = text;
  if (parent()) {
    parent()->InvalidateLayout();
  }
  SchedulePaint();
}

gfx::Size Label::GetPreferredSize() const {
  return gfx::Size(font_list_.GetStringWidth(text_), font_list_.GetHeight());
}

}  // namespace views
