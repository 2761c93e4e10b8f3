/*
 * Checks that an image view tells its parent about size changes, repaints when its image is
 * replaced and centres what it paints. The bitmaps differ in size alone, as their contents are not
 * examined.
 */
#include "platform/ui/views/controls/image_view.h"

#include <gtest/gtest.h>

#include "platform/skia/sk_bitmap.h"
#include "platform/ui/gfx/canvas.h"

namespace views {
namespace {

gfx::ImageSkia ImageOf(int width, int height) {
  SkBitmap bitmap;
  EXPECT_TRUE(bitmap.tryAllocN32Pixels(width, height));
  // At scale 1 the image's size in view units equals the bitmap's size in pixels.
  return gfx::ImageSkia::CreateFromBitmap(bitmap, 1.0f);
}

TEST(ImageViewTest, TheParentHearsOnlyOfNewSizes) {
  View parent;
  // The parent owns the view, so this pointer is good while the parent lives.
  auto* view = parent.AddChildView(std::make_unique<ImageView>());
  view->SetImage(ImageOf(4, 3));
  EXPECT_EQ(view->GetPreferredSize(), gfx::Size(4, 3));
  EXPECT_EQ(parent.child_size_changes(), 1);
  const int paints = view->paint_requests();
  // Another image of the same size: painted again, no new layout.
  view->SetImage(ImageOf(4, 3));
  EXPECT_EQ(parent.child_size_changes(), 1);
  EXPECT_EQ(view->paint_requests(), paints + 1);
  view->SetImage(ImageOf(5, 3));
  EXPECT_EQ(parent.child_size_changes(), 2);
  // No image clears the view.
  view->SetImage(gfx::ImageSkia());
  EXPECT_TRUE(view->GetImage().isNull());
  EXPECT_EQ(view->GetPreferredSize(), gfx::Size());
  EXPECT_EQ(parent.child_size_changes(), 3);
}

TEST(ImageViewTest, PaintsTheImageCentred) {
  ImageView view;
  view.SetBounds(0, 0, 10, 10);
  view.SetImage(ImageOf(4, 2));
  gfx::Canvas canvas;
  view.Paint(&canvas);
  ASSERT_FALSE(canvas.operations().empty());
  // Taking the last operation lets a background be painted before the image. The origin is ((10 -
  // 4) / 2, (10 - 2) / 2) = (3, 4).
  const gfx::Canvas::Operation& image = canvas.operations().back();
  EXPECT_EQ(image.kind, gfx::Canvas::Operation::Kind::kImage);
  EXPECT_EQ(image.rect, gfx::Rect(3, 4, 4, 2));
}

}  // namespace
}  // namespace views
