/*
 * Checks that a canvas records drawing calls in device pixels, with the scale and translation in
 * force at the time already applied, and that a view tree paints through it in the right order and
 * place. Save and Restore bracket changes to the transform. The tests draw first and then compare
 * the recorded operations one by one.
 */
#include "platform/ui/gfx/canvas.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/views/view.h"

namespace gfx {
namespace {

using Kind = Canvas::Operation::Kind;

TEST(CanvasTest, RecordsInDeviceCoordinates) {
  Canvas canvas(1.5f);
  canvas.DrawLine(Point(0, 0), Point(10, 0), 0xFF000001);
  canvas.Save();
  // Translation is given in scaled units: (4, 2) at 1.5 moves the device origin to (6, 3).
  canvas.Translate(Vector2d(4, 2));
  canvas.FillRect(Rect(0, 0, 2, 2), 0xFF000002);
  canvas.Save();
  // Returns the old factor and draws unscaled from here on, keeping the offset; the next Restore
  // brings the scale back.
  EXPECT_EQ(canvas.UndoDeviceScaleFactor(), 1.5f);
  canvas.DrawLine(Point(1, 1), Point(3, 1), 0xFF000003);
  canvas.Restore();
  canvas.DrawLine(Point(0, 0), Point(2, 0), 0xFF000004);
  canvas.Restore();
  canvas.Restore();  // Unmatched: nothing.
  canvas.DrawLine(Point(2, 2), Point(2, 4), 0xFF000005);

  const auto& ops = canvas.operations();
  ASSERT_EQ(ops.size(), 5u);
  EXPECT_EQ(ops[0].kind, Kind::kLine);
  EXPECT_EQ(ops[0].to, Point(15, 0));
  EXPECT_EQ(ops[1].kind, Kind::kFillRect);
  EXPECT_EQ(ops[1].rect, Rect(6, 3, 3, 3));
  // Device pixels: the scaled offset (6, 3) plus the unscaled points.
  EXPECT_EQ(ops[2].from, Point(7, 4));
  EXPECT_EQ(ops[2].to, Point(9, 4));
  EXPECT_EQ(ops[3].from, Point(6, 3));
  EXPECT_EQ(ops[3].to, Point(9, 3));
  // Scale 1.5 without the offset: (2, 2) becomes (3, 3), so the extra Restore left the starting
  // state intact.
  EXPECT_EQ(ops[4].from, Point(3, 3));
  EXPECT_EQ(ops[4].color, 0xFF000005u);
}

TEST(CanvasTest, ViewPaintsBackgroundsOfVisibleChildrenAtTheirOrigins) {
  views::View root;
  root.SetBounds(0, 0, 100, 50);
  root.SetBackground(views::CreateSolidBackground(0xFF111111));
  auto* shown = root.AddChildView(std::make_unique<views::View>());
  shown->SetBounds(10, 5, 20, 10);
  shown->SetBackground(views::CreateSolidBackground(0xFF222222));
  auto* grandchild = shown->AddChildView(std::make_unique<views::View>());
  grandchild->SetBounds(1, 1, 2, 2);
  grandchild->SetBackground(views::CreateSolidBackground(0xFF333333));
  auto* hidden = root.AddChildView(std::make_unique<views::View>());
  hidden->SetBounds(0, 0, 5, 5);
  hidden->SetBackground(views::CreateSolidBackground(0xFF444444));
  // It has bounds and a background like the others, so visibility alone keeps it out of the
  // recording.
  hidden->SetVisible(false);

  Canvas canvas;
  root.Paint(&canvas);
  const auto& ops = canvas.operations();
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[0].rect, Rect(0, 0, 100, 50));
  EXPECT_EQ(ops[1].rect, Rect(10, 5, 20, 10));
  // Offsets add up through the parents: (10, 5) + (1, 1) = (11, 6). Parents are recorded before
  // their children.
  EXPECT_EQ(ops[2].rect, Rect(11, 6, 2, 2));
  EXPECT_EQ(ops[2].color, 0xFF333333u);
}

}  // namespace
}  // namespace gfx
