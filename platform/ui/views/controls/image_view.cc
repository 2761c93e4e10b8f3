/*
 * Draws an image centred and unscaled, and derives the preferred size from it when the base class
 * gives none.
 */
#include "platform/ui/views/controls/image_view.h"

#include "platform/ui/gfx/canvas.h"

namespace views {

VIEWS_DEFINE_METADATA(ImageView, View);

ImageView::ImageView() = default;
ImageView::~ImageView() = default;

void ImageView::SetImage(const gfx::ImageSkia& image) {
  if (image.BackedBySameObjectAs(image_) && !image.isNull()) {
    return;
  }
  // Taken before `image_` is replaced, because `GetPreferredSize` reads it. A new image of equal
  // size only repaints.
  const gfx::Size before = GetPreferredSize();
  image_ = image;
  if (GetPreferredSize() != before) {
    PreferredSizeChanged();
  }
  SchedulePaint();
}

gfx::Size ImageView::GetPreferredSize() const {
  const gfx::Size set = View::GetPreferredSize();
  // A non-empty size from the base class wins over the image's.
  if (!set.IsEmpty() || image_.isNull()) {
    return set;
  }
  return image_.size();
}

void ImageView::OnPaint(gfx::Canvas* canvas) {
  View::OnPaint(canvas);
  if (image_.isNull()) {
    return;
  }
  canvas->DrawImageInt(image_, (width() - image_.width()) / 2,
                       (height() - image_.height()) / 2);
}

}  // namespace views
