#ifndef PLATFORM_UI_VIEWS_CONTROLS_LABEL_H_
#define PLATFORM_UI_VIEWS_CONTROLS_LABEL_H_

#include <string>

#include "platform/skia/sk_color.h"
#include "platform/ui/gfx/font_list.h"
#include "platform/ui/views/view.h"

namespace views {

// A line of text in a font list. Its preferred size is the text's: the
// width measured in the font list, the font list's height. UI thread only.
class Label : public View {
 public:
  VIEWS_DECLARE_METADATA();

  explicit Label(const std::u16string& text = std::u16string(),
                 const gfx::FontList& font_list = gfx::FontList());
  ~Label() override;

  void SetText(const std::u16string& text);
  const std::u16string& GetText() const { return text_; }
  const gfx::FontList& font_list() const { return font_list_; }
  void SetEnabledColor(SkColor color) { enabled_color_ = color; }
  SkColor GetEnabledColor() const { return enabled_color_; }
  // The colour behind the text, which the text is kept readable against.
  void SetBackgroundColor(SkColor color) { background_color_ = color; }
  SkColor GetBackgroundColor() const { return background_color_; }

  gfx::Size GetPreferredSize() const override;

 private:
  std::u16string text_;
  gfx::FontList font_list_;
  SkColor enabled_color_ = 0xFF000000;
  SkColor background_color_ = SK_ColorWHITE;
};

}  // namespace views

#endif  // PLATFORM_UI_VIEWS_CONTROLS_LABEL_H_
