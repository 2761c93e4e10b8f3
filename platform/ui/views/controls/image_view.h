#ifndef PLATFORM_UI_VIEWS_CONTROLS_IMAGE_VIEW_H_
#define PLATFORM_UI_VIEWS_CONTROLS_IMAGE_VIEW_H_

#include "platform/ui/gfx/image_skia.h"
#include "platform/ui/views/view.h"

namespace views {

// A view showing one image at its size, centred in its bounds. Its
// preferred size is the image's (a set size wins).
class ImageView : public View {
 public:
  VIEWS_DECLARE_METADATA();

  ImageView();
  ~ImageView() override;

  // Replaces the image; the parent hears when the preferred size changes,
  // and the view is painted again.
  void SetImage(const gfx::ImageSkia& image);
  const gfx::ImageSkia& GetImage() const { return image_; }

  gfx::Size GetPreferredSize() const override;
  void OnPaint(gfx::Canvas* canvas) override;

 private:
  gfx::ImageSkia image_;
};

}  // namespace views

#endif  // PLATFORM_UI_VIEWS_CONTROLS_IMAGE_VIEW_H_
