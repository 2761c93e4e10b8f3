// The frame view of host windows: hit codes and the caption-button row of
// the title-bar overlay.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/base/i18n/rtl.h"
#include "platform/ui/views/widget.h"
#include "platform/win/window_world.h"
#include "src/window/caption_button_row.h"
#include "src/window/widget_host_window.h"
#include "tests/support/node/node_test_environment.h"

namespace vireo {
namespace {

// Asks the frame view of host windows which hit code it gives at chosen points, and checks where
// the caption-button row and the page's overlay rectangle lie. Points are in the frame view's
// coordinates, and most windows have a fixed size of 400 by 300 so that edges and corners are
// known numbers. Frame lays the view out before returning it and Row goes through Frame, so tests
// call one of them again after a state change before they read bounds.
constexpr char kOverlay[] =
    "({show: false, frame: false, titleBarStyle: 'hidden', "
    "titleBarOverlay: true, width: 400, height: 300})";

class WindowsFrameViewTest : public testing::Test {
 protected:
  ~WindowsFrameViewTest() override {
    // The windows are destroyed before the window world they live in is reset.
    windows_.clear();
    win::ResetWindowWorldForTesting();
  }

  WidgetHostWindow* Make(const char* script) {
    v8::Local<v8::Value> value = env_.RunScript(script);
    ScriptDictionary options(env_.isolate(), value.As<v8::Object>());
    std::unique_ptr<HostWindow> window = HostWindow::Create(options, nullptr);
    window->ApplyCreationOptions(options);
    windows_.push_back(std::move(window));
    return static_cast<WidgetHostWindow*>(windows_.back().get());
  }

  // Lays out on every call, because the row's bounds and the overlay depend on whether the window
  // is maximized. A pointer from an earlier call stays valid, but its bounds may be out of date.
  static views::NonClientFrameView* Frame(HostWindow* window) {
    views::NonClientFrameView* frame = window->widget()->frame_view();
    frame->Layout();
    return frame;
  }

  // Looks only at the frame view's direct children and returns null when there is no row, as for a
  // window with a standard frame.
  static CaptionButtonRow* Row(HostWindow* window) {
    for (views::View* child : Frame(window)->children()) {
      if (auto* row = dynamic_cast<CaptionButtonRow*>(child)) {
        return row;
      }
    }
    return nullptr;
  }

  // `view`'s centre in the frame view.
  static gfx::Point Centre(views::View* view, const gfx::Rect& row) {
    // A button's bounds are relative to the row, so the row's own origin is added. With the row at
    // (100, 1) and a button at (10, 0) sized 40 by 30, the centre is (100 + 10 + 20, 1 + 0 + 15) =
    // (130, 16).
    const gfx::Rect& b = view->bounds();
    return gfx::Point(row.x() + b.x() + b.width() / 2,
                      row.y() + b.y() + b.height() / 2);
  }

  test::NodeTestEnvironment env_;
  std::vector<std::unique_ptr<HostWindow>> windows_;
};

// Answers the caption code inside one rectangle, as a page's draggable
// region does.
class RegionProvider : public HitTestProvider {
 public:
  explicit RegionProvider(const gfx::Rect& region) : region_(region) {}
  int NonClientHitTest(const gfx::Point& point) override {
    // Outside the region HTNOWHERE leaves the decision to the frame view, which then answers
    // HTCLIENT in a frameless window.
    return region_.Contains(point) ? HTCAPTION : HTNOWHERE;
  }

 private:
  gfx::Rect region_;
};

TEST_F(WindowsFrameViewTest, DraggableRegionsAnswerOnlyInFramelessWindows) {
  // Lives on the stack while the windows belong to the fixture, so it has to be removed from each
  // window before the test returns.
  RegionProvider region(gfx::Rect(0, 0, 100, 60));
  struct Case {
    const char* options;
    int inside;
    int outside;
  } cases[] = {
      {"({show: false, frame: false, width: 400, height: 300})", HTCAPTION,
       HTCLIENT},
      {kOverlay, HTCAPTION, HTCLIENT},
      // A standard frame leaves the client area to the client view.
      {"({show: false, width: 400, height: 300})", HTCLIENT, HTCLIENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    WidgetHostWindow* window = Make(c.options);
    window->AddHitTestProvider(&region);
    views::NonClientFrameView* frame = Frame(window);
    // A standard frame moves the client area inwards, so the points are taken from its origin.
    // With the origin at (0, 0) they are (10, 10), inside the 100 by 60 region, and (150, 100),
    // outside it.
    const gfx::Rect client = frame->GetBoundsForClientView();
    EXPECT_EQ(
        frame->NonClientHitTest(gfx::Point(client.x() + 10, client.y() + 10)),
        c.inside);
    EXPECT_EQ(
        frame->NonClientHitTest(gfx::Point(client.x() + 150, client.y() + 100)),
        c.outside);
    window->RemoveHitTestProvider(&region);
  }
}

TEST_F(WindowsFrameViewTest, FramedWindowsHitOnlyClientOrNowhere) {
  WidgetHostWindow* window = Make("({show: false})");
  views::NonClientFrameView* frame = Frame(window);
  EXPECT_EQ(Row(window), nullptr);
  const gfx::Rect bounds = frame->GetLocalBounds();
  // Starts and ends five pixels outside the view to cover points beyond its edges as well. The
  // uneven steps sample the whole area without testing every pixel.
  for (int y = -5; y < bounds.height() + 5; y += 7) {
    for (int x = -5; x < bounds.width() + 5; x += 13) {
      const int code = frame->NonClientHitTest(gfx::Point(x, y));
      EXPECT_TRUE(code == HTCLIENT || code == HTNOWHERE) << x << "," << y;
    }
  }
}

TEST_F(WindowsFrameViewTest, FramelessFullScreenIsClientEverywhere) {
  WidgetHostWindow* window = Make(kOverlay);
  window->SetFullScreen(true);
  views::NonClientFrameView* frame = Frame(window);
  // In a restored window this point lies within the caption row. In full screen neither the
  // buttons nor the resize border may answer.
  EXPECT_EQ(frame->NonClientHitTest(gfx::Point(frame->width() - 3, 3)),
            HTCLIENT);
  EXPECT_EQ(frame->NonClientHitTest(gfx::Point(3, 3)), HTCLIENT);
}

TEST_F(WindowsFrameViewTest, OverlayRowSitsTopRightAndFramesTheOverlay) {
  WidgetHostWindow* window = Make(kOverlay);
  CaptionButtonRow* row = Row(window);
  // Stops the test here, since the lines below use the row without a check.
  ASSERT_NE(row, nullptr);
  views::NonClientFrameView* frame = Frame(window);
  const gfx::Size preferred = row->GetPreferredSize();
  // Restored: one pixel down and one narrower; the overlay one taller.
  EXPECT_EQ(row->bounds().y(), 1);
  EXPECT_EQ(row->bounds().width(), preferred.width() - 1);
  // One pixel stays free at the right. With a preferred width of 138 the row is 137 wide and spans
  // 262 to 399 in a 400-pixel frame, and the overlay gets 400 - 137 = 263.
  EXPECT_EQ(row->bounds().right(), frame->width() - 1);
  EXPECT_EQ(window->GetOverlayRect()->height(), row->bounds().height() + 1);
  EXPECT_EQ(window->GetOverlayRect()->width(),
            frame->width() - row->bounds().width());

  window->Maximize();
  // Lays out again for the maximized state. The row object is the same one, so the earlier pointer
  // now shows the new bounds: no gap above and the full preferred width.
  frame = Frame(window);
  EXPECT_EQ(row->bounds().y(), 0);
  EXPECT_EQ(row->bounds().width(), row->GetPreferredSize().width());
  EXPECT_EQ(window->GetOverlayRect()->height(), row->bounds().height());
}

TEST_F(WindowsFrameViewTest, OverlayHitsTheButtonsAndNothingInSystemBounds) {
  WidgetHostWindow* window = Make(kOverlay);
  CaptionButtonRow* row = Row(window);
  views::NonClientFrameView* frame = Frame(window);
  const gfx::Rect bounds = row->bounds();
  EXPECT_EQ(frame->NonClientHitTest(Centre(row->close_button(), bounds)),
            HTCLOSE);
  EXPECT_EQ(frame->NonClientHitTest(Centre(row->minimize_button(), bounds)),
            HTMINBUTTON);
  // The same point is asked again below; only the system's button bounds change in between, and no
  // new layout is needed for them to count.
  EXPECT_EQ(frame->NonClientHitTest(gfx::Point(10, 10)), HTCLIENT);
  // Inside the system's own caption-button bounds: nowhere.
  win::SetCaptionButtonBoundsForTesting(window->GetAcceleratedWidget(),
                                        {0, 0, 50, 20});
  EXPECT_EQ(frame->NonClientHitTest(gfx::Point(10, 10)), HTNOWHERE);
}

TEST_F(WindowsFrameViewTest, FramelessBorderResizesByEdgeAndCorner) {
  WidgetHostWindow* window =
      Make("({show: false, frame: false, width: 400, height: 300})");
  views::NonClientFrameView* frame = Frame(window);
  // The edge points below hold only for this exact size: the last column is 399 and the last row
  // 299.
  ASSERT_EQ(frame->size(), gfx::Size(400, 300));
  // Corners reach further along an edge than the border is deep: (10, 0) and (0, 10) still count
  // as the top-left corner, while (200, 4) is already client area.
  struct Case {
    int x;
    int y;
    int code;
  } cases[] = {
      {0, 0, HTTOPLEFT},         {10, 0, HTTOPLEFT},     {0, 10, HTTOPLEFT},
      {200, 0, HTTOP},           {399, 0, HTTOPRIGHT},   {0, 150, HTLEFT},
      {399, 150, HTRIGHT},       {0, 299, HTBOTTOMLEFT}, {200, 299, HTBOTTOM},
      {399, 299, HTBOTTOMRIGHT}, {200, 150, HTCLIENT},   {200, 4, HTCLIENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(frame->NonClientHitTest(gfx::Point(c.x, c.y)), c.code);
  }
  // The window's own test answers the border before any draggable region.
  RegionProvider region(gfx::Rect(0, 0, 400, 300));
  // The region covers the whole window, so border and region both claim (0, 150). HTLEFT there
  // shows that the border is asked first; otherwise a window draggable all over could not be
  // resized.
  window->AddHitTestProvider(&region);
  EXPECT_EQ(window->NonClientHitTest(gfx::Point(0, 150)), HTLEFT);
  EXPECT_EQ(window->NonClientHitTest(gfx::Point(200, 150)), HTCAPTION);
  window->RemoveHitTestProvider(&region);

  // Maximized, the border is gone.
  window->Maximize();
  frame = Frame(window);
  EXPECT_EQ(frame->NonClientHitTest(gfx::Point(0, 0)), HTCLIENT);
}

TEST_F(WindowsFrameViewTest, WindowThatCannotResizeHasNoBorder) {
  WidgetHostWindow* window = Make(
      "({show: false, frame: false, resizable: false, width: 400, "
      "height: 300})");
  views::NonClientFrameView* frame = Frame(window);
  for (const gfx::Point& point :
       {gfx::Point(0, 0), gfx::Point(0, 150), gfx::Point(399, 299)}) {
    EXPECT_EQ(frame->NonClientHitTest(point), HTCLIENT);
    // The two tests end differently at the same point: the frame view falls back to the client
    // area, while the window's own test reports that it has no answer.
    EXPECT_EQ(window->NonClientHitTest(point), HTNOWHERE);
  }
}

TEST_F(WindowsFrameViewTest, OverlayKeepsAThinTopBorder) {
  WidgetHostWindow* window = Make(kOverlay);
  views::NonClientFrameView* frame = Frame(window);
  // Left of the caption row, on the top edge.
  EXPECT_EQ(frame->NonClientHitTest(gfx::Point(200, 0)), HTTOP);
  EXPECT_EQ(frame->NonClientHitTest(gfx::Point(0, 0)), HTTOPLEFT);
  window->Maximize();
  frame = Frame(window);
  // The same point belongs to the page once the window is maximized, as there is no edge to drag.
  EXPECT_EQ(frame->NonClientHitTest(gfx::Point(200, 0)), HTCLIENT);
}

TEST_F(WindowsFrameViewTest, RightToLeftMirrorsTheRowAndTheOverlay) {
  // A process-wide setting, turned on before the window is made so that the whole layout is
  // mirrored.
  base::i18n::SetRTLForTesting(true);
  WidgetHostWindow* window = Make(kOverlay);
  CaptionButtonRow* row = Row(window);
  views::NonClientFrameView* frame = Frame(window);
  // The row sits top-left, close first; the page's overlay lies beside it.
  EXPECT_LE(row->bounds().x(), 1);
  EXPECT_EQ(frame->NonClientHitTest(Centre(row->close_button(), row->bounds())),
            HTCLOSE);
  EXPECT_LT(row->close_button()->x(), row->minimize_button()->x());
  // The overlay starts where the row's width ends and runs to the right edge, the mirror image of
  // the left-to-right layout.
  EXPECT_EQ(window->GetOverlayRect()->x(), row->bounds().width());
  EXPECT_EQ(window->GetOverlayRect()->right(), frame->width());
  // The fixture does not reset the direction, so leaving this out would mirror the windows of
  // later tests.
  base::i18n::SetRTLForTesting(false);
}

TEST_F(WindowsFrameViewTest, MaximizingResetsTheButtons) {
  WidgetHostWindow* window = Make(kOverlay);
  CaptionButtonRow* row = Row(window);
  // Stands for a press that is still held when the window changes state. Maximizing must clear it,
  // or the button would go on looking pressed.
  row->maximize_button()->SetState(views::Button::STATE_PRESSED);
  window->Maximize();
  EXPECT_EQ(row->maximize_button()->GetState(), views::Button::STATE_NORMAL);
}

}  // namespace
}  // namespace vireo
