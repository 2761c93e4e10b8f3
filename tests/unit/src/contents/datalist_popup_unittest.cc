/*
 * Exercises the datalist popup against a real parent widget: where it is placed, how keys, mouse
 * and touch move or accept the selection, and what it paints offscreen. The fixture's Show opens
 * the popup at an element's box and then gives it its rows, and input goes straight to the popup's
 * view. A view that has become null is how the tests see that the popup closed. The last test
 * instead feeds malformed input to SuggestionDriverHandler and expects it to be reported with no
 * popup shown.
 */
#include "src/contents/datalist_popup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/base/i18n/rtl.h"
#include "platform/base/test/task_environment.h"
#include "platform/base/time/time.h"
#include "platform/blink/public/common/input/web_input_event.h"
#include "platform/mojo/bindings/endpoint_client.h"
#include "platform/ui/events/event.h"
#include "platform/ui/views/widget.h"
#include "src/contents/suggestion_handlers.h"

namespace vireo {
namespace {

// Element boxes in the tests are relative to a view of this size; the height decides whether a
// popup fits below its element or goes above.
constexpr int kViewWidth = 400;
constexpr int kViewHeight = 300;

class DatalistPopupTest : public testing::Test {
 protected:
  void SetUp() override {
    views::Widget::InitParams params;
    params.bounds = gfx::Rect(100, 100, kViewWidth, kViewHeight);
    parent_.Init(std::move(params));
    parent_.Show();
    view_ = parent_.GetRootView();
    origin_ = view_->GetBoundsInScreen().origin();
  }
  // The text direction is process-wide, so it is put back here even when a test stops early. The
  // popup is hidden and pending tasks are run before the parent closes, because the popup was
  // shown against the parent's view.
  void TearDown() override {
    base::i18n::SetRTLForTesting(false);
    popup_.Hide();
    task_environment_.RunUntilIdle();
    parent_.CloseNow();
  }

  // Takes the element's box in the view's coordinates. Each value gets one empty label, which
  // keeps the two lists the same length.
  void Show(float x,
            float y,
            float width,
            float height,
            std::vector<std::u16string> values,
            bool offscreen = false) {
    popup_.Show(nullptr, offscreen, view_, {x, y, width, height});
    popup_.SetItems(values, std::vector<std::u16string>(values.size()));
  }

  // Sends a raw key press without modifiers and returns whether the popup consumed it. The popup
  // must be open, since its view is dereferenced.
  bool Key(int code) {
    blink::WebKeyboardEvent event(blink::WebInputEvent::kRawKeyDown, 0,
                                  base::TimeTicks());
    event.windows_key_code = code;
    return popup_.view()->HandleKeyPressEvent(event);
  }

  // Measures with the popup's own font, so the expected widths hold whatever font the machine
  // provides.
  int ValueWidth(const std::u16string& value) const {
    return popup_.GetValueFontList().GetStringWidth(value);
  }

  // Declared first so that it is destroyed last, after the popup and the widget. The mock clock
  // lets the mouse test step over the delay exactly, without sleeping.
  base::test::TaskEnvironment task_environment_{
      base::test::TaskEnvironment::TimeSource::kMockTime};
  views::Widget parent_;
  views::View* view_ = nullptr;
  gfx::Point origin_;
  DatalistPopup popup_;
};

TEST_F(DatalistPopupTest, PlacesThePopupByTheElement) {
  const std::u16string kLong(40, u'w');
  const std::vector<std::u16string> kThree = {u"a", u"b", u"c"};
  const std::vector<std::u16string> kTwenty(20, u"x");
  // A popup is 24 high per row plus a border of 1 at top and bottom: 26 for one row, 74 for three.
  // Below, it starts at the element's bottom, 20 + 20 = 40; above, it ends at the element's top,
  // 260 - 74 = 186. Twenty rows need 482, but an element from 240 to 290 leaves 240 above and 10
  // below, so the popup takes the 240. Fractional boxes grow to whole pixels: 20.25 to 39.75
  // becomes 20 to 40.
  struct Case {
    const char* name;
    bool rtl;
    float x, y, width, height;
    std::vector<std::u16string> values;
    // Expected in the view's coordinates; a width of -1 is the desired one.
    int ex, ey, ewidth, eheight;
  } cases[] = {
      {"below", false, 10, 20, 100, 20, {u"apple"}, 10, 40, -1, 26},
      {"above near the bottom", false, 10, 260, 100, 20, kThree, 10, 186, -1,
       74},
      {"above, shrunk to the space", false, 10, 240, 100, 50, kTwenty, 10, 0,
       -1, 240},
      {"fractions enclose",
       false,
       10.5f,
       20.25f,
       99.25f,
       19.5f,
       {u"a"},
       10,
       40,
       -1,
       26},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base::i18n::SetRTLForTesting(c.rtl);
    Show(c.x, c.y, c.width, c.height, c.values);
    int width = 0;
    // The desired width is the widest value plus 10, or the element's width if that is larger.
    for (const auto& value : c.values) {
      width = std::max(width, ValueWidth(value) + 10);
    }
    width = std::max(width, popup_.element_bounds().width());
    EXPECT_EQ(popup_.GetDesiredPopupWidth(), width);
    const gfx::Rect bounds = popup_.GetPopupBounds();
    EXPECT_EQ(bounds.x(), c.ex);
    EXPECT_EQ(bounds.y(), c.ey);
    EXPECT_EQ(bounds.width(), c.ewidth < 0 ? width : c.ewidth);
    EXPECT_EQ(bounds.height(), c.eheight);
    EXPECT_EQ(popup_.popup_bounds_in_screen().x(), origin_.x() + c.ex);
    EXPECT_TRUE(popup_.view()->popup_widget()->IsVisible());
    EXPECT_EQ(popup_.view()->popup_widget()->init_params().type,
              views::WidgetType::kPopup);
  }
}

TEST_F(DatalistPopupTest, RightToLeftGrowsLeftwardsFromTheRightEdge) {
  base::i18n::SetRTLForTesting(true);
  Show(200, 20, 4, 20, {u"a value wider than the box"});
  const int width = popup_.GetDesiredPopupWidth();
  // The box is only 4 wide so that the text decides the width; were both equal, the two directions
  // would give the same position and prove nothing.
  ASSERT_GT(width, 4);
  // The right edges line up at 200 + 4 = 204, so the extra width goes to the left. Left to right,
  // the left edge stays at 200.
  EXPECT_EQ(popup_.GetPopupBounds(), gfx::Rect(204 - width, 40, width, 26));
  base::i18n::SetRTLForTesting(false);
  Show(200, 20, 4, 20, {u"a value wider than the box"});
  EXPECT_EQ(popup_.GetPopupBounds().x(), 200);
}

TEST_F(DatalistPopupTest, KeysMoveAcceptAndHide) {
  Show(10, 20, 100, 20, {u"a", u"b", u"c"});
  // The steps share one open popup, so each starts from the row the one before left selected, and
  // the expected accessibility events below follow the same sequence.
  struct Step {
    int key;
    bool consumed;
    int selected;  // -1: none.
  } steps[] = {
      {38, true, 2},   // Up without a selection: the last row.
      {40, true, 0},   // Down on the last: the first.
      {40, true, 1},   //
      {36, true, 0},   // Home.
      {35, true, 2},   // End.
      {33, true, 0},   // Page Up.
      {34, true, 2},   // Page Down.
      {37, false, 2},  // Left is the field's.
      {65, false, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.key);
    EXPECT_EQ(Key(step.key), step.consumed);
    const auto selected = popup_.view()->selected_row();
    EXPECT_EQ(selected ? static_cast<int>(*selected) : -1, step.selected);
  }
  // Screen readers hear the menu open and each row as it is selected.
  EXPECT_EQ(popup_.view()->accessibility_events(),
            (std::vector<std::string>{
                "menu-start", "selection 2", "selection 0", "selection 1",
                "selection 0", "selection 2", "selection 0", "selection 2"}));
  // Tab accepts but leaves the key to the page.
  EXPECT_FALSE(Key(9));
  EXPECT_EQ(popup_.view(), nullptr);

  Show(10, 20, 100, 20, {u"a", u"b"});
  EXPECT_FALSE(Key(13)) << "Enter without a selection is the page's";
  ASSERT_NE(popup_.view(), nullptr);
  // Down selects a row first, which is what makes the following Enter count as a pick that is
  // consumed and closes the popup.
  Key(40);
  EXPECT_TRUE(Key(13));
  EXPECT_EQ(popup_.view(), nullptr);

  Show(10, 20, 100, 20, {u"a"});
  EXPECT_TRUE(Key(27));
  EXPECT_EQ(popup_.view(), nullptr);
}

TEST_F(DatalistPopupTest, MouseMovesRightAfterShowingAreIgnored) {
  Show(10, 20, 100, 20, {u"a", u"b"});
  const ui::MouseEvent move(ui::EventType::kMouseMoved, gfx::Point(5, 30), 0,
                            0);
  // Pins the edge of the delay: a move at exactly 50 ms is still ignored, and one at 51 ms selects
  // the row under it.
  task_environment_.FastForwardBy(base::Milliseconds(50));
  popup_.view()->OnMouseMoved(move);
  EXPECT_FALSE(popup_.view()->selected_row());
  task_environment_.FastForwardBy(base::Milliseconds(1));
  popup_.view()->OnMouseMoved(move);
  EXPECT_EQ(popup_.view()->selected_row(), 1u);
  // Outside the popup the selection goes.
  popup_.view()->OnMouseMoved(
      ui::MouseEvent(ui::EventType::kMouseMoved, gfx::Point(5, 500), 0, 0));
  EXPECT_FALSE(popup_.view()->selected_row());
}

TEST_F(DatalistPopupTest, TouchSelectsAndPicks) {
  using ui::EventType;
  // With a border of 1 and rows of 24, y = 30 falls in the second row, index 1; y = 500 is far
  // below the three-row popup, which is 74 high.
  const gfx::Point row1(5, 30);
  const gfx::Point outside(5, 500);
  struct Step {
    EventType type;
    gfx::Point at;
    bool handled;
    int selected;  // -1: none.
    bool shown;
  } steps[] = {
      {EventType::kGestureTapDown, row1, true, 1, true},
      {EventType::kGestureTapCancel, row1, true, -1, true},
      {EventType::kGestureScrollBegin, gfx::Point(5, 5), true, 0, true},
      {EventType::kGestureScrollUpdate, outside, true, -1, true},
      {EventType::kGestureScrollUpdate, row1, true, 1, true},
      {EventType::kGestureFlingStart, row1, true, -1, true},
      {EventType::kGestureLongPress, row1, false, -1, true},
      // Ending a scroll outside picks nothing.
      {EventType::kGestureScrollEnd, outside, true, -1, true},
      {EventType::kGestureTap, row1, true, -1, false},
  };
  Show(10, 20, 100, 20, {u"a", u"b", u"c"});
  for (const Step& step : steps) {
    SCOPED_TRACE(static_cast<int>(step.type));
    ASSERT_NE(popup_.view(), nullptr);
    ui::GestureEvent event(step.type, step.at);
    popup_.view()->OnGestureEvent(&event);
    EXPECT_EQ(event.handled(), step.handled);
    EXPECT_EQ(popup_.view() != nullptr, step.shown);
    // The closing tap leaves no view to ask, so the selection listed for that last step is not
    // compared.
    if (popup_.view()) {
      const auto selected = popup_.view()->selected_row();
      EXPECT_EQ(selected ? static_cast<int>(*selected) : -1, step.selected);
    }
  }
  // The end of a scroll over a row picks it too.
  Show(10, 20, 100, 20, {u"a", u"b"});
  ui::GestureEvent end(EventType::kGestureScrollEnd, row1);
  popup_.view()->OnGestureEvent(&end);
  EXPECT_EQ(popup_.view(), nullptr);
}

TEST_F(DatalistPopupTest, RowsAndEmptyLists) {
  Show(10, 20, 100, 20, {u"a", u"b", u"c"});
  EXPECT_EQ(popup_.GetRowBounds(1),
            gfx::Rect(1, 25, popup_.GetPopupBounds().width() - 2, 24));
  // The shared edge belongs to the upper row: 25 gives row 0 and 26 gives row 1. A y below the
  // rows gives the last one, so GetRowAtY alone cannot tell that a point is outside the popup.
  const std::pair<int, size_t> rows[] = {{0, 0},  {25, 0}, {26, 1},
                                         {49, 1}, {50, 2}, {1000, 2}};
  for (const auto& [y, row] : rows) {
    EXPECT_EQ(popup_.GetRowAtY(y), row) << y;
  }
  EXPECT_EQ(popup_.view()->children().size(), 3u);
  popup_.SetItems({}, {});
  EXPECT_EQ(popup_.view(), nullptr);
}

TEST_F(DatalistPopupTest, OffscreenPaintsHandBitmapsOfThePopupsSize) {
  parent_.Hide();
  Show(10, 20, 100, 20, {u"a", u"b"}, /*offscreen=*/true);
  ASSERT_NE(popup_.view(), nullptr) << "offscreen shows with a hidden window";
  OffscreenPopupProxy* proxy = popup_.view()->offscreen_proxy();
  ASSERT_NE(proxy, nullptr);
  // Only growth of the count is checked, not an exact number of paints: showing must store at
  // least one bitmap, and changing the selection must store another.
  const int painted = proxy->bitmaps_stored();
  EXPECT_GT(painted, 0);
  popup_.view()->SetSelectedRow(1);
  EXPECT_GT(proxy->bitmaps_stored(), painted);
  const gfx::Rect bounds = popup_.GetPopupBounds();
  EXPECT_EQ(proxy->bounds(), bounds);
  EXPECT_EQ(proxy->bitmap().width(), bounds.width());
  EXPECT_EQ(proxy->bitmap().height(), bounds.height());
  const ui::ColorProvider* colors = ui::ColorProvider::GetDefault();
  // Three sample pixels: the corner lies on the border, (2, 26) in the second row, which was just
  // selected, and (2, 2) in the first row, which is not.
  EXPECT_EQ(proxy->bitmap().getColor32(0, 0),
            colors->GetColor(DatalistPopup::kBorderColor));
  EXPECT_EQ(proxy->bitmap().getColor32(2, 26),
            colors->GetColor(DatalistPopup::kSelectedColor));
  EXPECT_EQ(proxy->bitmap().getColor32(2, 2),
            colors->GetColor(DatalistPopup::kBackgroundColor));
}

TEST_F(DatalistPopupTest, HiddenParentShowsNothing) {
  parent_.Hide();
  Show(10, 20, 100, 20, {u"a"});
  // Passes both when there is no view and when the view has no popup window; dereferencing the
  // view directly would fail in the first case.
  EXPECT_EQ(popup_.view() ? popup_.view()->popup_widget() : nullptr, nullptr);
}

TEST(SuggestionDriverHandlerTest, BrokenListsAndBoundsAreBadMessages) {
  base::test::TaskEnvironment task_environment;
  SuggestionDriverHandler handler(nullptr);
  // Discards reports left by earlier tests, because the record is shared. Each later call empties
  // it too, so the count of 1 belongs to a single case.
  mojo::TakeBadMessagesForTesting();
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const float kInf = std::numeric_limits<float>::infinity();
  // The first two cases send one value with no label and with two, so the lists differ in length;
  // the last two match the lists and break only the bounds, with a NaN and an infinity.
  struct Case {
    mojom::SuggestionBounds bounds;
    std::vector<std::string> labels;
  } cases[] = {
      {{0, 0, 10, 10}, {}},
      {{0, 0, 10, 10}, {"", ""}},
      {{kNaN, 0, 10, 10}, {""}},
      {{0, kInf, 10, 10}, {""}},
  };
  for (const Case& c : cases) {
    handler.PresentSuggestions(c.bounds, {"a"}, c.labels);
    EXPECT_EQ(mojo::TakeBadMessagesForTesting().size(), 1u);
    EXPECT_EQ(handler.popup()->view(), nullptr);
    EXPECT_TRUE(handler.popup()->values().empty());
  }
}

}  // namespace
}  // namespace vireo
