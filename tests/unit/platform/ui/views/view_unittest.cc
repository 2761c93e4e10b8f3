/*
 * Checks the view tree's parent and child lists, its observer notices, layout and the naming of
 * window frame parts, all on bare views without a widget. Tree tests move views about and read
 * back the lists; an observer's log shows which notices came and how often. Layout tests give a
 * host a layout manager, set the children's sizes, then set the host's bounds and compare where
 * the children landed. Children made on the heap are deleted by the parent that holds them last.
 */
#include "platform/ui/views/view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/views/layout.h"
#include "platform/ui/views/widget.h"

namespace views {
namespace {

// The callbacks share one log, so it shows both the order and the number of notices. The removed
// child is kept only as a pointer to compare.
class RecordingObserver : public ViewObserver {
 public:
  void OnChildViewRemoved(View*, View* child) override {
    log.push_back("removed");
    removed_child = child;
  }
  void OnViewBoundsChanged(View*) override { log.push_back("bounds"); }
  void OnViewIsDeleting(View*) override { log.push_back("deleting"); }

  std::vector<std::string> log;
  View* removed_child = nullptr;
};

// The child moves straight from a to b with no removal by hand, so a must drop it and tell its
// observers itself. Were it left in both lists, both parents would delete it.
TEST(ViewTest, AddingAChildOfAnotherParentTellsThatParent) {
  View a;
  View b;
  auto* child = new View;
  a.AddChildView(child);
  RecordingObserver observer;
  a.AddObserver(&observer);
  b.AddChildViewAt(child, 0);
  a.RemoveObserver(&observer);
  EXPECT_EQ(observer.removed_child, child);
  EXPECT_TRUE(a.children().empty());
  EXPECT_EQ(child->parent(), &b);
}

TEST(ViewTest, ReAddingAChildMovesItWithoutDuplicating) {
  View parent;
  View* first = parent.AddChildView(std::make_unique<View>());
  View* second = parent.AddChildView(std::make_unique<View>());
  // The list goes from first, second to second, first; it must not grow to three entries.
  parent.AddChildViewAt(second, 0);
  EXPECT_EQ(parent.children(), (std::vector<View*>{second, first}));
  // An index past the end is taken as the end, so 99 puts the child last.
  parent.AddChildViewAt(second, 99);
  EXPECT_EQ(parent.children(), (std::vector<View*>{first, second}));
}

// The unique_ptr is the real owner, so a parent deleting the child would free it twice. The
// observer would have logged "deleting" in that case; the empty log shows it did not happen.
TEST(ViewTest, ChildrenOwnedByTheirClientOutliveTheParent) {
  auto kept = std::make_unique<View>();
  kept->set_owned_by_client();
  RecordingObserver observer;
  kept->AddObserver(&observer);
  {
    View parent;
    parent.AddChildView(kept.get());
  }
  EXPECT_EQ(kept->parent(), nullptr);
  EXPECT_TRUE(observer.log.empty());
  kept->RemoveObserver(&observer);
}

// Three calls give two notices: the first sets a size, the second repeats it, and the third moves
// x from 0 to 1.
TEST(ViewTest, BoundsChangedIsHeardOnlyOnAChange) {
  View view;
  RecordingObserver observer;
  view.AddObserver(&observer);
  view.SetBounds(0, 0, 10, 10);
  view.SetBounds(0, 0, 10, 10);
  view.SetBounds(1, 0, 10, 10);
  view.RemoveObserver(&observer);
  EXPECT_EQ(observer.log, (std::vector<std::string>{"bounds", "bounds"}));
}

// A proposal naming a view that has left the host meanwhile.
class StaleLayout : public LayoutManagerBase {
 public:
  explicit StaleLayout(View* stranger) : stranger_(stranger) {}

 protected:
  ProposedLayout CalculateProposedLayout(const SizeBounds&) const override {
    ProposedLayout layout;
    // Were this applied, the stranger would end up at 1, 2 with a size of 3 x 4.
    layout.child_layouts.push_back({stranger_, true, {1, 2, 3, 4}, {}});
    return layout;
  }

 private:
  View* stranger_;
};

TEST(ViewTest, LayoutLeavesViewsThatAreNoChildOfTheHostAlone) {
  View host;
  View stranger;
  host.SetLayoutManager(std::make_unique<StaleLayout>(&stranger));
  // Setting the bounds runs the layout, so the stale proposal is made and weighed here.
  host.SetBounds(0, 0, 50, 50);
  EXPECT_EQ(stranger.bounds(), gfx::Rect());
}

// On the vertical axis b starts where a ends, at y = 10. Start alignment leaves each child its own
// width instead of the host's 100. The host's preferred size takes the larger width, 30, and the
// sum of the heights, 10 + 5.
TEST(ViewTest, FlexLayoutStacksChildrenAlongTheMainAxis) {
  View host;
  // The host owns the layout manager; the returned pointer is for setting it up.
  auto* layout = host.SetLayoutManager(std::make_unique<FlexLayout>());
  layout->SetOrientation(LayoutOrientation::kVertical)
      .SetCrossAxisAlignment(LayoutAlignment::kStart);
  View* a = host.AddChildView(std::make_unique<View>());
  View* b = host.AddChildView(std::make_unique<View>());
  a->SetPreferredSize(gfx::Size(20, 10));
  b->SetPreferredSize(gfx::Size(30, 5));
  host.SetBounds(0, 0, 100, 100);
  EXPECT_EQ(a->bounds(), gfx::Rect(0, 0, 20, 10));
  EXPECT_EQ(b->bounds(), gfx::Rect(0, 10, 30, 5));
  EXPECT_EQ(host.GetPreferredSize(), gfx::Size(30, 15));
}

// A view that can go down to 5 x 10.
class Shrinkable : public View {
 public:
  gfx::Size GetMinimumSize() const override { return gfx::Size(5, 10); }
};

// Runs the same three children through a host that is too wide, one that is too narrow, and one
// where no child flexes any more.
TEST(ViewTest, FlexBehaviourShareTheSpaceByWeight) {
  View host;
  host.SetLayoutManager(std::make_unique<FlexLayout>())
      ->SetCrossAxisAlignment(LayoutAlignment::kStart);
  View* fixed = host.AddChildView(std::make_unique<View>());
  View* one = host.AddChildView(std::make_unique<Shrinkable>());
  View* three = host.AddChildView(std::make_unique<Shrinkable>());
  for (View* child : {fixed, one, three}) {
    child->SetPreferredSize(gfx::Size(20, 10));
  }
  const auto flex = [](int weight) {
    // Scaling to the minimum lets a child shrink, unbounded lets it grow, and stretch overrides
    // the host's start alignment across the axis. The two children differ only in weight.
    return FlexBehavior(MinimumFlexSizeRule::kScaleToMinimum,
                        MaximumFlexSizeRule::kUnbounded, false, 1, weight,
                        LayoutAlignment::kStretch);
  };
  one->SetFlexBehavior(flex(1));
  three->SetFlexBehavior(flex(3));
  // 40 left over: 10 and 30; the flexing children stretch across.
  host.SetBounds(0, 0, 100, 50);
  // Three children of 20 use 60 of the 100. Weights 1 and 3 split the other 40, giving widths of
  // 20 + 10 and 20 + 30.
  host.Layout();
  EXPECT_EQ(fixed->bounds(), gfx::Rect(0, 0, 20, 10));
  EXPECT_EQ(one->bounds(), gfx::Rect(20, 0, 30, 50));
  EXPECT_EQ(three->bounds(), gfx::Rect(50, 0, 50, 50));
  // Too little room: the flexing ones give way, down to their minimum.
  host.SetBounds(0, 0, 40, 50);
  // Now 60 is wanted and 40 is there. The missing 20 is split by weight as 5 and 15, leaving 15
  // and 5, the latter exactly at its minimum.
  host.Layout();
  EXPECT_EQ(fixed->width(), 20);
  EXPECT_EQ(one->width(), 15);
  EXPECT_EQ(three->width(), 5);
  // Without the property a child keeps its preferred size.
  three->SetFlexBehavior(std::nullopt);
  one->SetFlexBehavior(std::nullopt);
  host.SetBounds(0, 0, 100, 50);
  host.Layout();
  // Two children of 20 stand before it, and its height falls back from the full 50 to its own 10.
  EXPECT_EQ(three->bounds(), gfx::Rect(40, 0, 20, 10));
}

// The border is 4 thick and the corners reach 16 along each edge. At y = 2, x = 15 is still the
// corner and x = 16 the plain top edge. The right edge starts at 96 and the bottom at 76. Points
// in the middle or outside the frame give HTNOWHERE.
TEST(ViewTest, FrameComponentNamesTheEdgeOrCornerOfThePoint) {
  NonClientFrameView frame;
  frame.SetBounds(0, 0, 100, 80);
  const gfx::Insets border = gfx::Insets::TLBR(4, 4, 4, 4);
  struct Case {
    int x;
    int y;
    int code;
  } cases[] = {
      {0, 0, HTTOPLEFT},     {15, 2, HTTOPLEFT},   {16, 2, HTTOP},
      {99, 0, HTTOPRIGHT},   {2, 40, HTLEFT},      {97, 40, HTRIGHT},
      {2, 79, HTBOTTOMLEFT}, {50, 78, HTBOTTOM},   {99, 79, HTBOTTOMRIGHT},
      {50, 40, HTNOWHERE},   {150, 40, HTNOWHERE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(frame.GetHTComponentForFrame(gfx::Point(c.x, c.y), border, 16, 16,
                                           true),
              c.code);
  }
  // A window that cannot resize has a border that does not.
  EXPECT_EQ(
      frame.GetHTComponentForFrame(gfx::Point(2, 40), border, 16, 16, false),
      HTBORDER);
  EXPECT_EQ(
      frame.GetHTComponentForFrame(gfx::Point(50, 40), border, 16, 16, false),
      HTNOWHERE);
}

}  // namespace
}  // namespace views
