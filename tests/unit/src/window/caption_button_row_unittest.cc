/*
 * Checks the row of buttons in a window's title area: the hit-test code at each point, which
 * buttons show as the window changes, how large they are and what they paint. The row tests create
 * a hidden host window and a row over it, call RefreshButtons after the window changes, and lay
 * out again where positions matter. Painting is judged from the operations a canvas records. The
 * last test uses buttons without a row and steps a mock clock through the hover fade.
 */
#include "src/window/caption_button_row.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/base/i18n/rtl.h"
#include "platform/base/test/task_environment.h"
#include "platform/ui/gfx/animation.h"
#include "platform/ui/gfx/canvas.h"
#include "platform/win/window_world.h"
#include "src/window/widget_host_window.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

class CaptionButtonRowTest : public testing::Test {
 protected:
  // The row holds a pointer to the window, so it goes first, and both are gone before the window
  // world is reset.
  ~CaptionButtonRowTest() override {
    row_.reset();
    window_.reset();
    win::ResetWindowWorldForTesting();
  }

  // The returned row belongs to row_, so the pointer is good only until the next call. The default
  // overlay is fully transparent.
  CaptionButtonRow* MakeRow(SkColor overlay = 0) {
    v8::Local<v8::Value> value = env_.RunScript("({show: false})");
    ScriptDictionary options(env_.isolate(), value.As<v8::Object>());
    window_ = HostWindow::Create(options, nullptr);
    row_ = std::make_unique<CaptionButtonRow>(
        window_.get(), CaptionColors{overlay, 0xFF000000});
    // Settles which buttons show before the layout gives them their places.
    row_->RefreshButtons();
    LayOut();
    return row_.get();
  }

  // No parent lays the row out here, so it takes its preferred size itself. With the origin at
  // zero, the buttons' bounds are already in the coordinates HitTest expects.
  void LayOut() {
    row_->SetBoundsRect(gfx::Rect(row_->GetPreferredSize()));
    row_->Layout();
  }

  static gfx::Point Centre(views::View* view) {
    const gfx::Rect& b = view->bounds();
    return gfx::Point(b.x() + b.width() / 2, b.y() + b.height() / 2);
  }

  // The alpha of the shade a button paints over its background.
  static int ShadeAlpha(CaptionButton* button) {
    gfx::Canvas canvas;
    button->OnPaintBackground(&canvas);
    // The shade is painted last, and a colour keeps its alpha in the top eight bits.
    return static_cast<int>(canvas.operations().back().color >> 24);
  }

  // Declared first, so the script isolate outlives the window and the row.
  test::NodeTestEnvironment env_;
  std::unique_ptr<HostWindow> window_;
  std::unique_ptr<CaptionButtonRow> row_;
};

TEST_F(CaptionButtonRowTest, ButtonsHitTheirCodesAndTheRestDrags) {
  CaptionButtonRow* row = MakeRow();
  EXPECT_EQ(row->HitTest(Centre(row->minimize_button())), HTMINBUTTON);
  EXPECT_EQ(row->HitTest(Centre(row->maximize_button())), HTMAXBUTTON);
  EXPECT_EQ(row->HitTest(Centre(row->close_button())), HTCLOSE);
  EXPECT_FALSE(row->restore_button()->GetVisible());
  // Left of the row, where no button can be.
  EXPECT_EQ(row->HitTest(gfx::Point(-5, 3)), HTCAPTION);
  // Hidden buttons answer nothing where they were.
  const gfx::Point minimize = Centre(row->minimize_button());
  const gfx::Point close = Centre(row->close_button());
  window_->SetMinimizeAllowed(false);
  // No layout follows, so the buttons keep their old bounds and only their visibility can change
  // the answer.
  row->RefreshButtons();
  row->close_button()->SetVisible(false);
  EXPECT_EQ(row->HitTest(minimize), HTCAPTION);
  EXPECT_EQ(row->HitTest(close), HTCAPTION);
}

TEST_F(CaptionButtonRowTest, MaximizedShowsRestoreUnlessNotMaximizable) {
  CaptionButtonRow* row = MakeRow();
  window_->Maximize();
  row->RefreshButtons();
  // The restore button was hidden at the first layout, so its centre means nothing until this one.
  LayOut();
  EXPECT_TRUE(row->restore_button()->GetVisible());
  EXPECT_FALSE(row->maximize_button()->GetVisible());
  // Windows has no separate code for restoring; the maximize code serves both buttons.
  EXPECT_EQ(row->HitTest(Centre(row->restore_button())), HTMAXBUTTON);
  window_->SetMaximizeAllowed(false);
  row->RefreshButtons();
  EXPECT_FALSE(row->restore_button()->GetVisible());
  EXPECT_FALSE(row->maximize_button()->GetVisible());
  // Unlike the other two, a close button that is not allowed stays in place and is only disabled.
  window_->SetCloseAllowed(false);
  row->RefreshButtons();
  EXPECT_TRUE(row->close_button()->GetVisible());
  EXPECT_FALSE(row->close_button()->GetEnabled());
}

TEST_F(CaptionButtonRowTest, SizeReplacesOnlyPositiveDimensions) {
  CaptionButtonRow* row = MakeRow();
  // The zero width is passed over and the usual 45 stays, while the height becomes 30.
  row->SetButtonSize(gfx::Size(0, 30));
  EXPECT_EQ(row->minimize_button()->GetPreferredSize(), gfx::Size(45, 30));
  // Every button after the first is one pixel wider, for its separator.
  EXPECT_EQ(row->close_button()->GetPreferredSize(), gfx::Size(46, 30));
}

TEST_F(CaptionButtonRowTest, TranslucentOverlayLeavesTheLayerNotOpaque) {
  EXPECT_TRUE(MakeRow(0xFF336699)->fills_bounds_opaquely());
  // Alpha 0x80 lets the window behind show through, so the layer may no longer promise to cover
  // its bounds.
  row_->SetColors({0x80336699, 0xFF000000});
  EXPECT_FALSE(row_->fills_bounds_opaquely());
}

TEST_F(CaptionButtonRowTest, HoverAndPressShadesFollowTheOverlay) {
  struct Case {
    SkColor overlay;
    // Close runs the other way from the rest: hovering shades it fully at 255, and pressing drops
    // it to 152.
    bool close;
    int hover;
    int pressed;
  } cases[] = {
      {0x00000000, false, 26, 51},
      {0xFF336699, false, 34, 66},
      {0xFF336699, true, 255, 152},
  };
  // Without rich animations the hover shade is there at once.
  gfx::Animation::SetRichAnimationForTesting(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hover);
    CaptionButtonRow* row = MakeRow(c.overlay);
    CaptionButton* button =
        c.close ? row->close_button() : row->minimize_button();
    // At rest a shade is still painted, with alpha 0. Were it left out, the last operation would
    // be the background itself.
    EXPECT_EQ(ShadeAlpha(button), 0);
    button->SetState(views::Button::STATE_HOVERED);
    EXPECT_EQ(ShadeAlpha(button), c.hover);
    button->SetState(views::Button::STATE_PRESSED);
    EXPECT_EQ(ShadeAlpha(button), c.pressed);
    row->ResetButtonStates();
    EXPECT_EQ(button->GetState(), views::Button::STATE_NORMAL);
  }
  // The setting holds for the whole process, and the fade test further down needs the animation
  // back.
  gfx::Animation::SetRichAnimationForTesting(true);
}

TEST_F(CaptionButtonRowTest, RightToLeftPutsCloseFirstWithoutASeparator) {
  // Set before the row is built, because the direction decides the layout.
  base::i18n::SetRTLForTesting(true);
  CaptionButtonRow* row = MakeRow(0xFF336699);
  CaptionButton* close = row->close_button();
  CaptionButton* minimize = row->minimize_button();
  EXPECT_EQ(close->x(), 0);
  EXPECT_LT(close->x(), row->maximize_button()->x());
  EXPECT_LT(row->maximize_button()->x(), minimize->x());
  // The separator pixel follows the place in the row, not the kind of button: from left to right
  // close is 46 wide, here it is 45 and minimize has the extra one.
  EXPECT_EQ(close->width(), CaptionButton::kBaseWidth);
  EXPECT_EQ(minimize->width(), CaptionButton::kBaseWidth + 1);
  EXPECT_EQ(row->HitTest(Centre(close)), HTCLOSE);
  // Close paints from its left edge; minimise leaves a pixel's gap.
  gfx::Canvas canvas;
  close->OnPaintBackground(&canvas);
  EXPECT_EQ(canvas.operations().front().rect.x(), 0);
  gfx::Canvas other;
  minimize->OnPaintBackground(&other);
  EXPECT_EQ(other.operations().front().rect.x(), 1);
  base::i18n::SetRTLForTesting(false);
}

TEST_F(CaptionButtonRowTest, CloseGlyphIsTheCrossOfItsPainter) {
  CaptionButtonRow* row = MakeRow();
  gfx::Canvas canvas(1.5f);
  row->close_button()->PaintButtonContents(&canvas);
  // Guards the call to back() on the next line, which needs at least one operation.
  ASSERT_FALSE(canvas.operations().empty());
  EXPECT_EQ(canvas.operations().back().path.CountLines(), 2);
}

}  // namespace
}  // namespace vireo

namespace vireo {
namespace {

// The shade's alpha and the glyph's colour a button paints now.
std::pair<int, SkColor> Painted(CaptionButton* button) {
  // A canvas for each part, so that the last operation is the shade on one and the glyph on the
  // other.
  gfx::Canvas background;
  button->OnPaintBackground(&background);
  gfx::Canvas contents;
  button->PaintButtonContents(&contents);
  return {static_cast<int>(background.operations().back().color >> 24),
          contents.operations().back().flags.getColor()};
}

TEST(CaptionButtonHoverTest, ShadeAndCloseGlyphFadeWithTheHoverAnimation) {
  base::test::TaskEnvironment task_environment(
      base::test::TaskEnvironment::TimeSource::kMockTime);
  // The buttons take its address, so it is declared before them and outlives them.
  const CaptionColors colors{0x00000000, 0xFF000000};
  CaptionButton minimize({}, CaptionButtonKind::kMinimize, u"min", &colors);
  CaptionButton close({}, CaptionButtonKind::kClose, u"close", &colors);
  for (CaptionButton* button : {&minimize, &close}) {
    // No row lays these buttons out, so they get a size by hand.
    button->SetBounds(0, 0, 46, 29);
    button->SetState(views::Button::STATE_HOVERED);
  }
  EXPECT_EQ(Painted(&minimize).first, 0);
  // The fade is seen only if each step asks for a repaint, so this count has to rise.
  const int paints = minimize.paint_requests();
  // Half way up: half the hover alpha, the close glyph half way to white.
  task_environment.FastForwardBy(gfx::SlideAnimation::kDefaultSlideDuration /
                                 2);
  EXPECT_GT(minimize.paint_requests(), paints);
  // Half of 26 is 13; the bounds of 8 and 18 leave room for the timer's steps and the easing.
  const int half = Painted(&minimize).first;
  EXPECT_GT(half, 8);
  EXPECT_LT(half, 18);
  ASSERT_TRUE(close.hover_animation().is_animating());
  // The glyph goes from black to white, so its red channel should be near 0x80 at the half.
  const SkColor blended = Painted(&close).second;
  EXPECT_GT(SkColorGetR(blended), 0x40u);
  EXPECT_LT(SkColorGetR(blended), 0xC0u);
  // All the way: the full hover alpha; the close glyph white.
  task_environment.FastForwardBy(gfx::SlideAnimation::kDefaultSlideDuration);
  EXPECT_EQ(Painted(&minimize).first, 26);
  EXPECT_EQ(Painted(&close).first, 255);
  EXPECT_EQ(Painted(&close).second, SK_ColorWHITE);
  // Leaving fades out again; a press shades at once.
  minimize.SetState(views::Button::STATE_NORMAL);
  task_environment.FastForwardBy(gfx::SlideAnimation::kDefaultSlideDuration /
                                 2);
  EXPECT_LT(Painted(&minimize).first, 26);
  EXPECT_GT(Painted(&minimize).first, 0);
  task_environment.FastForwardBy(gfx::SlideAnimation::kDefaultSlideDuration);
  EXPECT_EQ(Painted(&minimize).first, 0);
  minimize.SetState(views::Button::STATE_PRESSED);
  // The clock has not moved since the press, so 51 cannot have come from a fade.
  EXPECT_EQ(Painted(&minimize).first, 51);
}

}  // namespace
}  // namespace vireo
